! A Fortran client packs and unpacks characters held in 4-byte words, finds a
! string in another, compares words and names and hashes a 12-byte key. The
! character arguments are CHARACTER variables (their hidden lengths follow and
! are not used) or INTEGER words, as the older card routines hold them.
program packing
  implicit none
  integer iblnk, idsi, idolr, izap, iastr, comma, iequal, ipound, iprcnt
  real zapr
  common /udatas/ iblnk, zapr, idsi, idolr, izap, iastr, comma, iequal, ipound, iprcnt
  character(len=4) :: words(10), five(5)
  character(len=8) :: packed
  character(len=4) :: w1, w2
  integer :: zform(2), iupsta(12), iupstb(12), index, istat, ihash, i, nfail
  integer*2 :: key(6)

  nfail = 0

  words = 'zzzz'
  call unpaks('ABCDEFGH', words, 2, 10, istat)
  call check(istat == 0 .and. words(1) == 'A' .and. words(8) == 'H' .and. all(words(9:10) == ' '), &
             'unpaks of 2 words into 10')
  words = 'zzzz'
  call unpaks('ABCDEFGH', words, 2, 7, istat)
  call check(istat == 1 .and. all(words == 'zzzz'), 'unpaks into too few words leaves them')

  five = ['A   ', 'B   ', 'C   ', 'D   ', 'E   ']
  packed = 'xxxxxxxx'
  call upack1(five, packed, 5)
  call check(packed == 'ABCDE', 'upack1 of 5 blank-form words: ' // packed)

  call unpack('AB', zform, 2)
  call check(transfer(zform(1), w1) == achar(0) // achar(0) // achar(0) // 'A' .and. &
             transfer(zform(2), w1) == achar(0) // achar(0) // achar(0) // 'B', 'unpack into the zero form')

  ! ufdstr fills its work words with the client's blank word of /UDATAS/.
  iblnk = transfer('    ', iblnk)
  istat = 0
  call ufdstr('CD  ', 1, iupsta, 12, 1, 2, 'ABCDE   ', 1, iupstb, 12, 2, index, istat)
  call check(index == 3 .and. istat == 0, 'ufdstr finds CD in ABCDE')
  call ufdstr('D   ', 0, iupsta, 12, 1, 1, 'ABCDE   ', 1, iupstb, 12, 2, index, istat)
  call check(index == 4 .and. istat == 0, 'ufdstr of an unpacked D in a packed ABCDE')

  w1 = 'WXYZ'
  w2 = 'WXYQ'
  call ucmpar(w1, w2, 1, istat)
  call check(istat == 1, 'ucmpar of words that differ in the last byte')
  call ucmpar(w1, w2, 0, istat)
  call check(istat == 0, 'ucmpar of no words')
  call unamcp('ABCDEFGH', 'ABCDEFGH', istat)
  call check(istat == 0, 'unamcp of equal names')
  call unamcp('ABCDEFGH', 'ABCDEFGX', istat)
  call check(istat == 1, 'unamcp of different names')

  key = transfer('            ', key)
  call pphash(100, key, ihash)
  call check(ihash == 84, 'pphash of 12 blanks')
  key = [(int(i, 2), i = 1, 6)]
  call pphash(10, key, ihash)
  call check(ihash == 2, 'pphash of the halfwords 1 to 6')
  key = [integer(kind=2) :: -1, 0, 0, 0, 0, -100]
  call pphash(7, key, ihash)
  call check(ihash == 5, 'pphash of negative halfwords')

  call finish('packing')
contains
  include 'checks.inc'
end program

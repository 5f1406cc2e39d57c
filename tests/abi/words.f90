! A Fortran client calls the basic word and string routines: trimmed lengths
! (INTEGER functions among them), case changes, word conversions, next-word
! scanners and element moves, all by reference with hidden text lengths.
program words
  implicit none
  integer, external :: lenstr, kklast, jnum
  character(len=8) :: text
  character(len=3) :: k3
  character(len=6) :: word
  integer :: length, ibeg, iend, intgr, lk, last, wlen, num, istat, nfail
  integer :: arr(4)
  integer*2 :: half(4)
  real :: fnum

  nfail = 0

  call ulenth('AB  ', 4, length)
  call check(length == 2, 'ulenth of AB and two blanks')
  call ulenth('AB  ', 0, length)
  call check(length == 0, 'ulenth with LSTRNG 0')
  ! A count beyond the text's own length is held to it.
  call ulenth('AB  ', 40, length)
  call check(length == 2, 'ulenth with LSTRNG past the hidden length')
  text = 'AB' // achar(0) // '     '
  call check(lenstr(text) == 2, 'lenstr takes NUL as blank')
  call kktrim(' AB ', ibeg, iend)
  call check(ibeg == 2 .and. iend == 3, 'kktrim')
  call check(kklast(5, 'AB') == 5, 'kklast with MIN 5')
  call check(jnum('7') == 7 .and. jnum('x') == 0, 'jnum')

  text = 'abC1-z'
  call kkcaps(text)
  call check(text == 'ABC1-Z', 'kkcaps: ' // text)
  call kksmls(text)
  call check(text == 'abc1-z', 'kksmls: ' // text)

  call kka2id('  -42', 5, intgr, 99)
  call check(intgr == -42, 'kka2id of -42')
  call kka2id('4 2  ', 3, intgr, 99)
  call check(intgr == 99, 'kka2id of 4 2 gives the default')
  call kka2f('125', 3, fnum, istat)
  call check(abs(fnum - 0.0125) < 1e-7 .and. istat == 0, 'kka2f reads four implied decimals')
  call kki2ap(12345, k3, lk)
  call check(k3 == '123' .and. lk == 3, 'kki2ap into 3 characters')

  last = 0
  word = 'xxxxxx'
  call kknxwd('  RIVER GAUGE', last, 13, word, 3, wlen)
  call check(word == 'RIVxxx', 'kknxwd stores WLIM characters and nothing past them: ' // word)
  call check(wlen == 5 .and. last == 8, 'kknxwd gives the full length and the ending blank')
  last = 0
  call kknxpo('  12 x', last, 6, num)
  call check(num == 12 .and. last == 5, 'kknxpo')

  ! Moves run one element at a time, ascending: a shift down is a shift.
  arr = [1, 2, 3, 4]
  call umemov(arr(2), arr(1), 3)
  call check(all(arr == [2, 3, 4, 4]), 'umemov shifts down')
  call umemst(7, arr, 2)
  call check(all(arr == [7, 7, 4, 4]), 'umemst')
  half = 0_2
  call umems2(65537, half, 2, 2)
  call check(all(half == [0_2, 1_2, 1_2, 0_2]), 'umems2 stores the low 16 bits')

  call finish('words')
contains
  include 'checks.inc'
end program

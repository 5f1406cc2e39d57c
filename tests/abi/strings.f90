! A Fortran client searches, scans and edits CHARACTER text; every text's
! length travels hidden after the other arguments, and the counts it passes
! beside a text are the ones the routines work with.
program strings
  implicit none
  type :: scan_case
    character(len=20) :: strng
    character(len=2) :: dlim
    integer :: mdlim, nscan, mword
    character(len=10) :: word
    integer :: lword, istat
  end type
  type(scan_case), parameter :: scans(9) = [ &
      scan_case('AB CD  EF GH   IJ', '  ', -2, 1, 10, 'AB CD', 5, 0), &
      scan_case('AB CD  EF GH   IJ', '  ', -2, 2, 10, 'EF GH', 5, 0), &
      scan_case('AB CD  EF GH   IJ', '  ', -2, 3, 10, 'IJ', 2, 0), &
      scan_case('AB CD  EF GH   IJ', '  ', -2, 4, 10, ' ', 0, 0), &
      scan_case(',,A,,B', ',', 1, 2, 10, 'B', 1, 0), &
      scan_case('A, B', ',', 1, 2, 10, ' B', 2, 0), &
      scan_case('A--B--C', '--', -2, 2, 10, '-B', 2, 0), &
      scan_case('ABCDE', ' ', 1, 1, 3, 'ABC', 3, 1), &
      scan_case(' ', ' ', 1, 1, 10, ' ', 0, 0)]
  character(len=10) :: word, s10
  character(len=6) :: s6
  character(len=5) :: s5
  character(len=4) :: reps(3)
  character(len=8) :: lower
  character(len=80) :: got
  integer :: i, n, lword, istat, nfail

  nfail = 0

  do i = 1, size(scans)
    word = repeat('x', 10)
    call uscan(scans(i)%strng, 20, scans(i)%dlim, scans(i)%mdlim, scans(i)%nscan, word, scans(i)%mword, lword, istat)
    if (word /= scans(i)%word .or. lword /= scans(i)%lword .or. istat /= scans(i)%istat) then
      print '(A,I2,A,A,A,2I3)', 'FAIL uscan case ', i, ': "', word, '"', lword, istat
      nfail = nfail + 1
    end if
  end do
  word = 'untouched'
  call uscan('ABCDE', 5, ' ', 1, 1, word, 0, lword, istat)
  call check(istat == 1 .and. word == 'untouched', 'uscan with MWORD 0 leaves WORD')
  ! uscan2 takes every count from the hidden lengths.
  call uscan2(',,A,,B', ',', 2, word, lword, istat)
  call check(word == 'B' .and. lword == 1 .and. istat == 0, 'uscan2 second word')

  call ubegin('   XY', 5, n)
  call check(n == 4, 'ubegin')
  call uckcmt('   $ REMARK', '$*', n)
  call check(n == 4, 'uckcmt of a $ card')
  call uckcmt('           ', '$*', n)
  call check(n == -1, 'uckcmt of a blank card')

  call uindex('XAAB', 4, 'AB', 2, n)
  call check(n == 3, 'uindex of AB in XAAB')
  call uindex('XAB ', 3, 'ABC', 3, n)
  call check(n == 0, 'uindex of ABC in XAB')
  call uindxc('12.5', 4, '+- 0123456789.', 14, 'ONLY', n)
  call check(n == 1, 'uindxc ONLY of 12.5')
  call uindxc('1E5 ', 3, '+- 0123456789.', 14, 'ONLY', n)
  call check(n == 0, 'uindxc ONLY of 1E5')
  call uindxc('X1  ', 2, '+- 0123456789.', 14, 'SOME', n)
  call check(n == 1, 'uindxc SOME of X1')
  call uindxc('12.5', 4, '+- 0123456789.', 14, 'ALL ', n)
  call check(n == -1, 'uindxc of an unknown check word')

  ! substr blank-fills to the next 4-byte boundary unless IBEG2 is negative.
  s10 = repeat('X', 10)
  call substr('ABCDE', 1, 5, s10, 1)
  call check(s10 == 'ABCDE   XX', 'substr with fill: ' // s10)
  s10 = repeat('X', 10)
  call substr('ABCDE', 1, 5, s10, -1)
  call check(s10 == 'ABCDEXXXXX', 'substr without fill: ' // s10)

  s6 = 'ABC'
  call ucncat(s6, 'DE', istat)
  call check(istat == 0 .and. s6 == 'ABCDE', 'ucncat: ' // s6)
  s6 = 'ABCD'
  call ucncat(s6, 'EFG', istat)
  call check(istat == 1 .and. s6 == 'ABCD', 'ucncat that does not fit')

  s5 = 'abcde'
  call urepet('*', s5, 3)
  call check(s5 == '***de', 'urepet: ' // s5)
  reps = 'zzzz'
  call urepet2('ABCDEF', reps, 2)
  call check(reps(1) == 'ABCD' .and. reps(2) == 'ABCD' .and. reps(3) == 'zzzz', 'urepet2 cuts to the element length')
  s5 = 'A-B-C'
  call uchnge(s5, '-', '+', 5)
  call check(s5 == 'A+B+C', 'uchnge: ' // s5)

  s5 = '  AB '
  call uleftc(s5, 5, n)
  call check(s5 == 'AB' .and. n == 2, 'uleftc: ' // s5)
  s5 = ' AB  '
  call urghtc(s5, 5, n)
  call check(s5 == '   AB' .and. n == 4, 'urghtc: ' // s5)

  call ucp2lc('Abc-XYZ1', lower, istat)
  call check(lower == 'abc-xyz1' .and. istat == 0, 'ucp2lc: ' // lower)

  ! udnxwd walks the words of lines read from a unit the client opened.
  open(33, file='abi_words.txt', status='replace')
  write(33, '(A)') 'ONE  TWO'
  write(33, '(A)') 'THREE'
  write(33, '(A)') 'FOUR FIVE'
  write(33, '(A)') 'SIX'
  rewind(33)
  got = ' '
  do i = 1, 4
    call udnxwd(' ', -1, 33, ' ', word)
    got = trim(got) // ' ' // word
  end do
  call udnxwd('N', -1, 33, ' ', word)
  got = trim(got) // ' ' // word
  call check(got == ' ONE TWO THREE FOUR SIX', 'udnxwd words, N dropping FIVE: ' // got)
  call udnxwd('Q', -1, 33, ' ', word)
  call check(word == ' ', 'udnxwd Q at the end of a line reads nothing')
  close(33, status='delete')

  call finish('strings')
contains
  include 'checks.inc'
end program

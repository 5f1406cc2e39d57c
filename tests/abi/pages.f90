! A Fortran client prints pages on a unit it opened itself: the library's
! headers and its own lines arrive in order, the page state is seen through
! COMMON /UPAGEX/, and the text routines take the hidden lengths.
program pages
  implicit none
  character*8 pusrid
  integer ipspag(99), ipslin(99), npspag(99), npsmln(99), npsnln(99), npsnlt(99), ipsnwp(99)
  common /upagex/ pusrid, ipspag, ipslin, npspag, npsmln, npsnln, npsnlt, ipsnwp
  character*140 lines(6)
  character*12 txt
  character*40 buf
  integer nunit, n, length, nfail, nread
  nfail = 0

  nunit = 21
  open(nunit, file='abi_pages.out', status='replace')
  n = 1
  call uline(nunit, n)
  call check(npspag(21) == 1 .and. npsnln(21) == 4 .and. npsnlt(21) == 4 .and. ipsnwp(21) == 0, &
             'the first uline opens page 1 and counts the line')
  write(nunit, '(A)') ' a client line'
  call upage(nunit)
  call check(npspag(21) == 2 .and. npsnln(21) == 3 .and. ipsnwp(21) == 1, 'upage starts page 2')
  close(nunit)

  call read_back(nunit, 'abi_pages.out', lines, nread)
  call check(lines(1)(1:19) == '1* PROGRAM GRAVILON' .and. lines(1)(125:133) == 'PAGE=   1', 'header of page 1')
  call check(lines(2) == '0' .and. lines(3) == ' a client line', 'blank line after the header, then the client line')
  call check(lines(4)(125:133) == 'PAGE=   2' .and. lines(5) == '0' .and. nread == 5, 'header of page 2')

  txt = 'ABC'
  n = 12
  call ulenth(txt, n, length)
  call check(length == 3, 'ulenth of ABC')
  n = 2
  call ulenth(txt, n, length)
  call check(length == 2, 'ulenth within LSTRNG')

  buf = repeat('#', 40)
  call datim2(buf)
  call check(buf(1:1) == ' ' .and. buf(8:9) == ', ' .and. buf(14:16) == ' - ' .and. buf(25:27) == '.00' &
             .and. ichar(buf(28:28)) == 0 .and. buf(29:40) == repeat('#', 12), 'datim2 text and NUL')
  buf = repeat('#', 40)
  call datim2(buf(1:10))
  call check(buf(1:1) == ' ' .and. buf(11:40) == repeat('#', 30), 'datim2 stays within a short text')

  call finish('pages')
contains
  include 'checks.inc'
  include 'read_back.inc'
end program

! A Fortran client punches a deck on a punch unit it opened itself: fields placed
! on its CHARACTER*80 card with utocrd, the card punched with upncrd, then the
! track-allocation cards; the file is read back and compared card by card.
program punch
  implicit none
  character(len=80) :: card, got
  character(len=44) :: want(5)
  integer :: npos, istat, nfail, i, ios
  integer :: tracks(3) = [25, 0, 10], nabstr
  integer :: lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys

  nfail = 0
  want(1) = "'A B' .5 100"
  want(2) = '//     F01=25,'
  want(3) = '//     F03=10,'
  want(4) = '//FS5FCRT.FT01F001 DD SPACE=(ABSTR,(25,0))'
  want(5) = '//FS5FCRT.FT03F001 DD SPACE=(ABSTR,(10,25))'

  ! The punch unit gets no page headers.
  icdpun = 17
  open(17, status='scratch')
  card = ' '
  npos = 1
  call utocrd(17, npos, 'A B', 3, 1, card, 3, 0, 1, istat)
  call check(istat == 0 .and. npos == 7, 'utocrd quoted field')
  call utocrd(17, npos, '0.500', 5, 1, card, 2, 0, 2, istat)
  call utocrd(17, npos, '100  ', 5, 0, card, 0, 0, 3, istat)
  call check(card == want(1), 'utocrd card')
  call upncrd(17, card)
  call check(card == ' ', 'upncrd blanks the card')
  nabstr = 0
  call upntrk(17, 3, tracks, nabstr)
  call check(nabstr == 35, 'upntrk advances NABSTR')

  rewind(17)
  do i = 1, 5
    read(17, '(A)', iostat=ios) got
    call check(ios == 0 .and. got == want(i), 'punched card ' // char(48 + i))
  end do
  read(17, '(A)', iostat=ios) got
  call check(ios < 0, 'five cards')
  call finish('punch')
contains
  include 'checks.inc'
end program

! A Fortran client of the prompt routines: uprimt with a CHARACTER*128 name
! and a CHARACTER*1 form, on its own unit and for "quit".
program startup
  implicit none
  integer ur, uw, utr, utw, ue, uu, uprecl(256), muprecl
  common /updaio/ ur, uw, utr, utw, ue, uu, uprecl, muprecl
  integer :: iun, ic, nfail
  character(len=128) :: name

  nfail = 0
  uw = -1
  ue = -1
  uu = -1
  name = 'abi_startup.txt'
  call uprimt(name, 'F', 41, iun)
  call check(iun == 41 .and. uprecl(41) == 0, 'uprimt opens the named file on its unit')
  write (41, '(A)') 'a line'
  call upclos(41, ' ', ic)
  call updele(0, name, ic)
  call check(ic == 0, 'the file was there')
  name = 'Quit'
  call uprimt(name, 'F', 41, iun)
  call check(iun == -1, 'uprimt quit gives -1')
  call finish('startup')
contains
  include 'checks.inc'
end program

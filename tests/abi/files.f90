! A Fortran client of the file layer: COMMON /UPDAIO/ and /UFILES/ seen at
! their load values, upopen/upexis/upclos/updele by unit and name with
! CHARACTER arguments, and the table entries they leave.
program files
  implicit none
  integer ur, uw, utr, utw, ue, uu, uprecl(256), muprecl
  common /updaio/ ur, uw, utr, utw, ue, uu, uprecl, muprecl
  integer mfiles, ifiles(256)
  common /ufiles/ mfiles, ifiles
  integer :: ic, nfail
  character(len=40) :: name

  nfail = 0
  call check(ue == 0 .and. uu == 0 .and. muprecl == 256 .and. all(uprecl == -1), 'UPDAIO load values')
  call check(mfiles == 256 .and. all(ifiles == 0), 'UFILES load values')

  ue = -1
  uu = -1
  name = 'abi_files_direct.dat'
  call upopen(33, name, 16, ' ', ic)
  call check(ic == 0 .and. uprecl(33) == 16, 'upopen direct records in UPRECL')
  write (33, rec=2) 42
  call upexis(33, ' ', ic)
  call check(ic == 0, 'upexis by unit')
  call upclos(33, ' ', ic)
  call check(ic == 0 .and. uprecl(33) == -1, 'upclos resets UPRECL')
  call upexis(0, name, ic)
  call check(ic == 0, 'upexis by name')
  call updele(0, name, ic)
  call check(ic == 0, 'updele by name')
  call upexis(0, name, ic)
  call check(ic == -1, 'deleted file is gone')
  call upopen(300, name, 0, ' ', ic)
  call check(ic == -1, 'unit 300 refused')

  call finish('files')
contains
  include 'checks.inc'
end program

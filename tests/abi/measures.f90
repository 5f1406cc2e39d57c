! A Fortran client of the units of measure: COMMON /UDUNTX/ filled by the
! client (limits, a dimension "L" with M and FT, the table marked loaded),
! -999.0 registered as exempt with uducnn, and an array converted in place
! with uducnv. Expected values are float32 roundings worked out in Python.
program measures
  implicit none
  integer idufil, mddimn, mdunit, ndundc(13,12), nnucnv, mnucnv
  character*4 dudimn(13), duunit(13,12)
  real*8 ducfac(13,12), dutfac(13)
  real ucnval(5)
  common /uduntx/ idufil, mddimn, mdunit, dudimn, duunit, ducfac, dutfac, ndundc, nnucnv, mnucnv, ucnval
  real :: v(4), f(1), o(1)
  integer :: istat, nfail

  nfail = 0
  mddimn = 13
  mdunit = 12
  mnucnv = 5
  dudimn(1) = 'L'
  duunit(1,1) = 'M'
  duunit(1,2) = 'FT'
  ducfac(1,1) = 1.0d0
  ducfac(1,2) = 0.3048d0
  idufil = 1

  call uducnn(1, -999.0, istat)
  call check(istat == 0 .and. nnucnv == 1 .and. ucnval(1) == -999.0, 'uducnn fills UCNVAL and NNUCNV')
  v = (/ 10.0, -999.0, 1.0, 2.5 /)
  call uducnv('FT  ', 'M   ', 1, 4, v, v, istat)
  call check(istat == 0, 'uducnv status')
  call check(transfer(v(1), 0) == int(z'4043126f'), 'FT to M of 10')
  call check(v(2) == -999.0, 'exempt value kept in place')
  call check(transfer(v(3), 0) == int(z'3e9c0ebf'), 'FT to M of 1')
  call check(transfer(v(4), 0) == int(z'3f43126f'), 'FT to M of 2.5')
  call uducnv('M   ', 'FT  ', 2, 0, f, o, istat)
  call check(istat == 0 .and. transfer(f(1), 0) == int(z'4051f948') .and. o(1) == 0.0, 'factor and offset')
  call uducnv('M   ', 'KM  ', 1, 1, f, o, istat)
  call check(istat == 2, 'unknown output unit')

  call finish('measures')
contains
  include 'checks.inc'
end program

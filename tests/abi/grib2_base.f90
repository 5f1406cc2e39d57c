! A Fortran client of the GRIB2 coder's base: bit fields through INTEGER
! functions, IEEE patterns, the trace list, and the two printing routines,
! whose lines must equal what gfortran writes with the same formats.
program grib2_base
  implicit none
  integer, external :: pkbg, unpkbg, fmkieee
  real, external :: rdi3e, flr
  logical, external :: endomess
  integer :: ipack(4), loc, ipos, nvalue, ier, nfail, jer(3, 2), kjer, k, ios
  character(len=132) :: got, want, got2
  character(len=24) :: d1, d2
  character(len=20) :: title

  nfail = 0
  ipack = 0
  loc = 1
  ipos = 25
  call check(pkbg(6, ipack, 4, loc, ipos, 4095, 12, 32, ier) == 0 .and. ier == 0, 'pkbg')
  call check(loc == 2 .and. ipos == 5, 'pkbg cursor')
  call check(ipack(1) == 255 .and. ipack(2) == ishft(15, 28), 'pkbg octets')
  loc = 1
  ipos = 25
  call check(unpkbg(6, ipack, 4, loc, ipos, nvalue, 12, 32, ier) == 0 .and. nvalue == 4095, 'unpkbg')
  call check(unpkbg(6, ipack, 4, loc, ipos, nvalue, 40, 32, ier) == 1 .and. ier == 8, 'unpkbg width')
  call check(fmkieee(-1.5) == ior(ishft(1, 31), ishft(127, 23) + ishft(1, 22)), 'fmkieee')
  call check(rdi3e(ishft(127, 23)) == 1.0, 'rdi3e')
  call check(flr(-2.5) == -3.0, 'flr')
  call check(endomess(926365495, 32) .and. .not. endomess(926365495, 64), 'endomess')
  kjer = 0
  do k = 1, 5
    call unpk_trace(6, jer, 3, kjer, 100 * k, 0)
  end do
  call check(kjer == 3 .and. jer(2, 1) == 200 .and. jer(3, 1) == 999 .and. jer(3, 2) == 2, 'trace list')

  ! ierx on two units: an empty line, then the status line, on each.
  open (12, file='grib2_base_12.txt', status='replace')
  open (13, file='grib2_base_13.txt', status='replace')
  call ierx(12, 13, 42, 'UNPKBGXX', 'S100')
  close (12)
  close (13)
  write (want, "(' ****SYSTEM STATUS CODE ERROR =',I5,                             ' IN ROUTINE ',A6,' NEAR ',A4)") &
    42, 'UNPKBGXX', 'S100'
  open (12, file='grib2_base_12.txt', status='old')
  read (12, '(A)', iostat=ios) got
  call check(ios == 0 .and. got == ' ', 'ierx starts with an empty line')
  read (12, '(A)', iostat=ios) got
  call check(ios == 0 .and. got == want, 'ierx line: ' // trim(got))
  close (12, status='delete')
  open (13, file='grib2_base_13.txt', status='old')
  read (13, '(A)') got2
  read (13, '(A)') got2
  call check(got2 == want, 'ierx on IP1')
  close (13, status='delete')

  ! timpr: the title and the 24-character date of gfortran's fdate.
  title = 'GRIB2 ENCODER RUN'
  open (12, file='grib2_base_12.txt', status='replace')
  call fdate(d1)
  call timpr(6, 12, title)
  call fdate(d2)
  close (12)
  open (12, file='grib2_base_12.txt', status='old')
  read (12, '(A)') got
  close (12, status='delete')
  write (want, "(' ',A20,'   DATE/TIME:  ',A24)") title, d1
  write (got2, "(' ',A20,'   DATE/TIME:  ',A24)") title, d2
  call check(got == want .or. got == got2, 'timpr line: ' // trim(got))

  call finish('grib2_base')
contains
  include 'checks.inc'
end program

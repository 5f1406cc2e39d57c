! A Fortran client converts between dates, day counts and internal hours.
! Expected day numbers are differences of dates counted by Python's datetime
! (day 1 = 1900-01-01); the 1752 values are those of the calendar's own
! definition (Julian up to September 2, Gregorian from September 14).
program calendar
  use, intrinsic :: iso_c_binding, only: c_int, c_int16_t, c_int32_t
  implicit none
  interface
    integer(c_int) function rjulmdy_1900(jdate, mdy) bind(c, name='rjulmdy_1900')
      import :: c_int, c_int16_t, c_int32_t
      integer(c_int32_t), value :: jdate
      integer(c_int16_t), intent(out) :: mdy(3)
    end function
    integer(c_int) function rmdyjul_1900(mdy, jdate) bind(c, name='rmdyjul_1900')
      import :: c_int, c_int16_t, c_int32_t
      integer(c_int16_t), intent(in) :: mdy(3)
      integer(c_int32_t), intent(out) :: jdate
    end function
  end interface
  type :: day_case
    integer :: y, m, d, du
  end type
  type(day_case), parameter :: days(4) = [day_case(1900, 1, 1, 1), day_case(2000, 1, 1, 36525), &
      day_case(2026, 12, 21, 46376), day_case(1899, 12, 31, 0)]
  character(len=3) :: dow3
  character(len=12) :: dow12
  character(len=4) :: code
  integer :: du, j, y, m, d, h, hu, w, ds, n, cond, itz, idsav, jday, inthr, ijul, i, nfail
  integer(c_int16_t) :: mdy(3)
  integer(c_int32_t) :: jdate
  integer(c_int) :: res

  nfail = 0

  do i = 1, size(days)
    call ddgcd2(du, days(i)%y, days(i)%m, days(i)%d)
    if (du /= days(i)%du) then
      print '(A,I5,2I3,A,I7)', 'FAIL ddgcd2 of ', days(i)%y, days(i)%m, days(i)%d, ' gives ', du
      nfail = nfail + 1
    end if
  end do
  call ddgdj2(36525, j, y)
  call check(j == 1 .and. y == 2000, 'ddgdj2 of 36525')
  call ddgdj2(0, j, y)
  call check(j == 0 .and. y == 1900, 'ddgdj2 of 0')

  call ddgch2(hu, 2000, 1, 1, 0)
  call check(hu == 876576, 'ddgch2 of 2000-01-01 hour 0')
  call ddghc2(24, y, m, d, h)
  call check(y == 1900 .and. m == 1 .and. d == 2 .and. h == 0, 'ddghc2 of 24')

  call ddgcj(j, 1752, 9, 14)
  call check(j == 247, 'ddgcj of 1752-09-14')
  call ddgjc(247, 1752, m, d)
  call check(m == 9 .and. d == 14, 'ddgjc of day 247 of 1752')
  call ddgjd(ds, 246, 1752)
  call check(ds == 639798, 'ddgjd of 1752-09-02')
  call ddgjd(ds, 247, 1752)
  call check(ds == 639799, 'ddgjd of 1752-09-14')
  call ddgdj(639799, j, y)
  call check(j == 247 .and. y == 1752, 'ddgdj of 639799')

  call ddgcdm(2100, 2, n)
  call check(n == 28, 'February 2100')
  call ddgcdm(1752, 9, n)
  call check(n == 19, 'September 1752')
  call ddgccd(2000, 1, 1, 2000, 3, 1, n)
  call check(n == 60, 'ddgccd across February 2000')
  call ddvccd(2000, 3, 1, y, m, d, -60)
  call check(y == 2000 .and. m == 1 .and. d == 1, 'ddvccd 60 days back')

  ! The weekday name is cut or padded to the client's CHARACTER length.
  call ddgjw(1, 2000, w, dow3)
  call check(w == 7 .and. dow3 == 'Sat', 'ddgjw into 3 characters: ' // dow3)
  dow12 = repeat('x', 12)
  call ddgjw(1, 2000, w, dow12)
  call check(dow12 == 'Saturday', 'ddgjw into 12 characters: ' // dow12)

  call ddec(1752, 9, 10, cond)
  call check(cond == 1, 'ddec of 1752-09-10')
  y = 1752
  m = 9
  d = 2
  h = 23
  call ddich1(y, m, d, h)
  call check(y == 1752 .and. m == 9 .and. d == 14 .and. h == 0, 'ddich1 over the 1752 gap')

  ! Time-zone codes are character words.
  code = 'PDT '
  call fcitzc(itz, idsav, code)
  call check(itz == -8 .and. idsav == 1, 'fcitzc of PDT')
  code = 'Z-12'
  call fcitzc(itz, idsav, code)
  call check(itz == -12 .and. idsav == 0, 'fcitzc of Z-12')

  jday = 1
  inthr = 24
  code = 'INTL'
  call mdyh2(jday, inthr, m, d, y, h, itz, idsav, code)
  call check(m == 1 .and. d == 1 .and. y == 1900 .and. h == 24 .and. itz == 100, 'mdyh2 of day 1 hour 24')
  inthr = 0
  call mdyh2(jday, inthr, m, d, y, h, itz, idsav, code)
  call check(m == 12 .and. d == 31 .and. y == 1899 .and. h == 24 .and. code == 'INTL', 'mdyh2 of day 1 hour 0')

  ! A zone value above 20 means no correction (HDFLTS is all zero here).
  call ujlntc(1, 1, 2000, 0, ijul, 25)
  call check(ijul == 876576, 'ujlntc without correction')
  call ujlntc(1, 1, 2000, 0, ijul, -5)
  call check(ijul == 876571, 'ujlntc with zone -5')

  ! C functions on the day number with 16-bit month, day, year.
  ! (each result is kept before the outputs are looked at: Fortran may evaluate
  ! the operands of .and. in any order)
  res = rjulmdy_1900(36525_c_int32_t, mdy)
  call check(res == 0 .and. all(mdy == [1, 1, 2000]), 'rjulmdy_1900 of 36525')
  mdy = [integer(c_int16_t) :: 1, 45, 2000]
  res = rmdyjul_1900(mdy, jdate)
  call check(res == 0 .and. jdate == 36569, 'rmdyjul_1900 carries January 45 over')
  mdy = [integer(c_int16_t) :: 1, 1, 1899]
  res = rmdyjul_1900(mdy, jdate)
  call check(res == -1204 .and. jdate == 0, 'rmdyjul_1900 of 1899')

  call finish('calendar')
contains
  include 'checks.inc'
end program

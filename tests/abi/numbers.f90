! A Fortran client converts numbers to and from CHARACTER fields, whose
! lengths travel hidden. Expected values are the worked values of the
! conversion rules (blanks in a real field are zeros, a sign after the digits
! starts an exponent, a field that cannot hold its value is asterisks).
program numbers
  implicit none
  type :: int_case
    character(len=11) :: text
    integer :: nchar, want, istat
  end type
  type :: real_case
    character(len=5) :: text
    integer :: ndec
    real :: want
  end type
  type :: f2a_case
    real :: value
    integer :: width, idec
    character(len=5) :: want
  end type
  type(int_case), parameter :: ints(6) = [int_case('  12 ', 5, 12, 0), int_case('     ', 5, 0, 0), &
      int_case('0-5', 3, -5, 0), int_case('1-2', 3, 0, 1), int_case('12.5', 4, 0, 1), &
      int_case('-2147483648', 11, 0, 1)]
  type(real_case), parameter :: reals(4) = [real_case('  1.5', 0, 1.5), real_case('15   ', 0, 15000.), &
      real_case('1.5-3', 0, 0.0015), real_case('12345', 2, 123.45)]
  type(f2a_case), parameter :: f2as(5) = [f2a_case(2.7, 3, 0, '  2'), f2a_case(-2.7, 3, 0, ' -2'), &
      f2a_case(0.5, 3, 2, '.50'), f2a_case(0.5, 4, 2, '0.50'), f2a_case(123.456, 5, 2, '*****')]
  character(len=1), external :: fmtdig
  character(len=11) :: text
  character(len=20) :: buf
  character(len=6) :: chr
  integer :: i, ival, ndec, istat, loc(3), lfill, iround, ivaluer
  real :: rval
  double precision :: dval
  integer :: nfail

  nfail = 0

  do i = 1, size(ints)
    text = ints(i)%text
    call ufa2i(text, 1, ints(i)%nchar, ival, 0, 6, istat)
    if (ival /= ints(i)%want .or. istat /= ints(i)%istat) then
      print '(A,A,A,2I12)', 'FAIL ufa2i of "', ints(i)%text, '":', ival, istat
      nfail = nfail + 1
    end if
  end do
  ! From the middle of a longer text.
  text = 'AB  -37XY'
  call ufa2i(text, 3, 5, ival, 0, 6, istat)
  call check(ival == -37 .and. istat == 0, 'ufa2i from position 3')
  ! A failure announced on the print unit (the error banner and line on LP).
  text = '1-2'
  call ufa2i(text, 1, 3, ival, 1, 6, istat)
  call check(ival == 0 .and. istat == 1, 'ufa2i failure with its message')

  do i = 1, size(reals)
    ndec = reals(i)%ndec
    call ufa2f(reals(i)%text, 1, 5, ndec, rval, 0, 6, istat)
    if (abs(rval - reals(i)%want) > 1e-6 * max(1., abs(reals(i)%want)) .or. istat /= 0) then
      print '(A,A,A,G14.7,I3)', 'FAIL ufa2f of "', reals(i)%text, '":', rval, istat
      nfail = nfail + 1
    end if
  end do
  ndec = 7
  call ufa2f('12345', 1, 5, ndec, rval, 0, 6, istat)
  call check(ndec == 0 .and. abs(rval - 12345.) < 1e-3, 'ufa2f clears NDEC above NCHAR')
  ndec = 2
  call ufa2f8('12345', 1, 5, ndec, dval, 0, 6, istat)
  call check(abs(dval - 123.45d0) < 1d-12 .and. istat == 0, 'ufa2f8 into an 8-byte real')

  call ffa2i('1A3', 1, 3, 1, loc, istat)
  call check(loc(1) == 103 .and. istat == 1, 'ffa2i reads a bad character as 0')
  call ffa2i('  1 -2 30', 1, 3, 3, loc, istat)
  call check(all(loc == [1, -2, 30]) .and. istat == 0, 'ffa2i of three fields')

  do i = 1, size(f2as)
    buf = repeat('x', 20)
    ndec = f2as(i)%idec
    call fff2a(buf, 1, f2as(i)%width, ndec, 1, f2as(i)%value)
    if (buf(1:f2as(i)%width) /= f2as(i)%want .or. buf(f2as(i)%width + 1:) /= repeat('x', 20 - f2as(i)%width)) then
      print '(A,I2,A,A)', 'FAIL fff2a case ', i, ': ', buf
      nfail = nfail + 1
    end if
  end do
  ndec = 9
  buf = ' '
  call fff2a(buf, 1, 5, ndec, 1, 2.7)
  call check(ndec == 0, 'fff2a clears IDEC above the width')

  chr = 'xxxxxx'
  call ufi2a(-5, chr, 2, -4, 0, 6, istat)
  call check(chr == 'x00-5x' .and. istat == 0, 'ufi2a zero-filled: ' // chr)
  chr = 'xxxxxx'
  call ufi2a(123456, chr, 1, 3, 0, 6, istat)
  call check(chr == '***xxx' .and. istat == 1, 'ufi2a overflow: ' // chr)
  buf = ' '
  call ufi2az(buf, 1, 5, 1, 42)
  call check(buf == '00042', 'ufi2az: ' // buf)
  chr = 'xxxxxx'
  ndec = 2
  call uff2a(1.5, chr, 1, 6, ndec, 0, 6, istat)
  call check(chr == '  1.50' .and. istat == 0, 'uff2a: ' // chr)

  chr = 'xxxxxx'
  call uintch(12345, 3, chr, lfill, istat)
  call check(chr(1:3) == '345' .and. lfill == 3 .and. istat == 1, 'uintch keeps the low digits')
  ndec = 2
  call urelch(5.0, 6, chr, ndec, lfill, istat)
  call check(chr == '    5.' .and. lfill == 2 .and. istat == 0, 'urelch drops trailing zeros: ' // chr)
  call urelch(5.0, -6, chr, ndec, lfill, istat)
  call check(chr == '  5.00' .and. lfill == 4 .and. istat == 0, 'urelch keeps them: ' // chr)

  ! A CHARACTER*1 function: gfortran passes the result buffer first.
  call check(fmtdig(0.05, 8) == '3', 'fmtdig of 0.05')
  call check(fmtdig(0.0005, 3) == '4', 'fmtdig of 0.0005')

  ! uround takes 4-byte words holding what TYPE says.
  iround = 5
  call uround('INT4', -11, iround, 'HIGH', ivaluer, istat)
  call check(ivaluer == -15 .and. istat == 0, 'uround INT4 HIGH of -11')
  call uround('REAL4', transfer(7.5, iround), transfer(5.0, iround), 'LOW', ivaluer, istat)
  call check(transfer(ivaluer, 1.0) == 10.0 .and. istat == 0, 'uround REAL4 LOW of 7.5')

  call finish('numbers')
contains
  include 'checks.inc'
end program

! The plain run-time counterparts of the layer's record read: a whole file of
! cards read on a unit with a Fortran READ, as "(A80)" and as the layer's own
! non-advancing statement. Each returns the number of records read.
module volmar_bench_plain_read
  use iso_c_binding
  implicit none
contains
  integer(c_int) function volmar_bench_plain_read_a80(unit) bind(C, name='volmar_bench_plain_read_a80')
    integer(c_int), value :: unit
    character(len=80) :: card
    integer :: ios
    volmar_bench_plain_read_a80 = 0
    do
      read(unit, '(A80)', iostat=ios) card
      if (ios /= 0) exit
      volmar_bench_plain_read_a80 = volmar_bench_plain_read_a80 + 1
    end do
  end function volmar_bench_plain_read_a80

  integer(c_int) function volmar_bench_plain_read_nonadvancing(unit) &
      bind(C, name='volmar_bench_plain_read_nonadvancing')
    use iso_fortran_env, only: iostat_eor
    integer(c_int), value :: unit
    character(len=512) :: buf
    integer :: ios, sz
    volmar_bench_plain_read_nonadvancing = 0
    do
      read(unit, '(A)', advance='NO', size=sz, iostat=ios) buf
      if (ios /= 0 .and. ios /= iostat_eor) exit
      volmar_bench_plain_read_nonadvancing = volmar_bench_plain_read_nonadvancing + 1
    end do
  end function volmar_bench_plain_read_nonadvancing
end module volmar_bench_plain_read

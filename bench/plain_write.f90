! The plain run-time counterpart of the layer's formatted write: the same
! print line written with a Fortran WRITE and its format.
module volmar_bench_plain
  use iso_c_binding
  implicit none
contains
  subroutine volmar_bench_plain_open(unit) bind(C, name='volmar_bench_plain_open')
    integer(c_int), value :: unit
    open(unit, status='SCRATCH', form='FORMATTED')
  end subroutine volmar_bench_plain_open

  subroutine volmar_bench_plain_close(unit) bind(C, name='volmar_bench_plain_close')
    integer(c_int), value :: unit
    close(unit)
  end subroutine volmar_bench_plain_close

  subroutine volmar_bench_plain_write(unit, i, x, text, j) bind(C, name='volmar_bench_plain_write')
    integer(c_int), value :: unit, i, j
    real(c_float), value :: x
    character(kind=c_char), intent(in) :: text(12)
    call put(unit, i, x, text, j)
  end subroutine volmar_bench_plain_write

  subroutine put(unit, i, x, text, j)
    integer(c_int), intent(in) :: unit, i, j
    real(c_float), intent(in) :: x
    character(len=12), intent(in) :: text(1)
    write(unit, '(1X,I8,2X,F10.3,2X,A,T60,I4)') i, x, text(1), j
  end subroutine put
end module volmar_bench_plain

! A Fortran client and the library write on the same units: a print unit the
! library opened, and unit 6. Every line must land in the order it was made.
! The lines on unit 6 are checked by the platform tests, which run this
! program with standard output sent to a file.
program mixed_output
  implicit none
  character(len=40) :: line
  character(len=40), parameter :: want(6) = [character(len=40) :: &
      'client 1', 'library 1', 'client 2  2', 'library 2', 'client partial then library', 'client 3']
  integer :: i, ios, nfail

  nfail = 0
  call volmar_uio_open(21, 'mixed_output_print.txt')
  write(21, '(A)') 'client 1'
  call volmar_uio_write_line(21, 'library 1')
  write(21, '(A,I3)') 'client 2', 2
  call volmar_uio_write_line(21, 'library 2')
  write(21, '(A)', advance='no') 'client partial '
  call volmar_uio_write_line(21, 'then library')
  write(21, '(A)') 'client 3'
  rewind(21)
  do i = 1, size(want)
    read(21, '(A)', iostat=ios) line
    if (ios /= 0 .or. line /= want(i)) then
      print '(A,I2,A,A)', 'FAIL print unit line ', i, ': ', trim(line)
      nfail = nfail + 1
    end if
  end do
  read(21, '(A)', iostat=ios) line
  if (ios /= -1) then
    print '(A)', 'FAIL print unit: more lines than written'
    nfail = nfail + 1
  end if
  close(21, status='delete')

  write(6, '(A)') 'six: client 1'
  call volmar_uio_write_line(6, 'six: library 1')
  call volmar_uio_print_out('six: printed' // achar(10) // 'six: partial ')
  write(6, '(A)') 'ended by the client'
  write(6, '(A)', advance='no') 'six: client partial '
  call volmar_uio_print_out('ended by the library' // achar(10))
  write(6, '(A)') 'six: client 2'
  if (nfail == 0) print '(A)', 'ok mixed output'
end program mixed_output

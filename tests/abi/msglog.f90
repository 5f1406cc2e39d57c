! A Fortran client logs through the message log with blank-padded texts: the
! log file is named by a CHARACTER variable, the required levels come back in
! the client's own array, and the lines written are read back from the file.
! Trace lines carry a time stamp, so only the text before it is compared.
program msglog
  use, intrinsic :: iso_c_binding, only: c_null_char
  implicit none
  interface
    subroutine closemsg() bind(c, name='closemsg')
    end subroutine
  end interface
  character(len=40) :: filnam
  character(len=6) :: out
  character(len=120) :: line
  integer :: rqdlvs(11), ios, nfail
  character(len=*), parameter :: enter_want = 'START RTN  INFO    >> Entering routine ROUTA (V1.2) at '
  character(len=*), parameter :: leave_want = 'FINISH RTN INFO    >> Leaving routine ROUTA (V1.2) at '

  nfail = 0

  call endzro('AB  ', out)
  call check(out == 'AB' // c_null_char, 'endzro puts the NUL after the last non-blank')
  call endnlz('AB', out)
  call check(out == 'AB' // achar(10) // c_null_char, 'endnlz puts a newline and a NUL')

  filnam = 'abi_msglog.txt'
  open(34, file=filnam)
  close(34, status='delete')

  ! Default events; levels of -1 become 1, the trace events get 20.
  rqdlvs = -1
  rqdlvs(3) = 20
  rqdlvs(4) = 20
  call initmsgf(-1, ' ', filnam, rqdlvs, 10)
  call check(rqdlvs(1) == 1 .and. rqdlvs(11) == 1 .and. rqdlvs(3) == 20, 'initmsgf replaces -1 levels in place')

  call writemsgf(1, 'HELLO')
  call writemsgf(8192 + 384 + 20, 'ABOVE THE REQUIRED LEVEL')
  call writemsgc(1, 'BY REFERENCE' // achar(10) // c_null_char)
  call enterrtnf('ROUTA', 'V1.2')
  call leavertnf('ROUTA')
  call leavertnf('NOTENTERED')
  call closemsg()

  open(34, file=filnam, status='old', iostat=ios)
  call check(ios == 0, 'the log file exists')
  if (ios == 0) then
    read(34, '(A)', iostat=ios) line
    call check(ios == 0 .and. line == ' DEBUG   >> HELLO', 'first log line: ' // trim(line))
    read(34, '(A)', iostat=ios) line
    call check(ios == 0 .and. line == ' DEBUG   >> BY REFERENCE', 'writemsgc_ line: ' // trim(line))
    read(34, '(A)', iostat=ios) line
    call check(ios == 0 .and. line(1:len(enter_want)) == enter_want, 'entering line: ' // trim(line))
    read(34, '(A)', iostat=ios) line
    call check(ios == 0 .and. line(1:len(leave_want)) == leave_want, 'leaving line: ' // trim(line))
    read(34, '(A)', iostat=ios) line
    call check(ios < 0, 'no further lines')
    close(34, status='delete')
  end if

  call finish('msglog')
contains
  include 'checks.inc'
end program

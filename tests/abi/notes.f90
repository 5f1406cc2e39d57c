! A Fortran client keeps COMMON /WHERE/ current and reports model-run errors
! and warnings with ERROR and WARN; the counts and the kill code come back in
! its own COMMON blocks and the notes land on a print unit the client opened.
! IFBUG reads the client's debug codes; WLIN writes prefixed lines on LP.
program notes
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  character*8 iseg, opname
  integer iopnum
  common /where/ iseg, iopnum, opname
  integer ioerr, nwarn, nerrs
  common /errdat/ ioerr, nwarn, nerrs
  integer nwarnt, nerrst
  common /toterz/ nwarnt, nerrst
  integer klcode, nkills, klstop
  common /killcd/ klcode, nkills, klstop
  integer in, ipr, ipu
  common /ionum/ in, ipr, ipu
  integer ndebgs, iall
  character*4 idebgs(20)
  common /sysbug/ ndebgs, idebgs, iall
  integer, external :: ifbug
  character(len=8) :: opid
  character(len=4) :: code
  integer :: numop, saved_lp, nfail
  character(len=80), parameter :: want(4) = [character(len=80) :: &
      ' **NOTE** THE ABOVE ERROR OCCURRED IN ROUTINE MYROUT  .', &
      ' **NOTE** THE ABOVE WARNING OCCURRED IN ROUTINE MYROUT  .', &
      ' **NOTE** THE ABOVE ERROR OCCURRED IN AREA BASIN1   FOR ROUTINE MYROUT  .', &
      ' **NOTE** THE ABOVE WARNING OCCURRED IN STATION STA7     FOR ROUTINE MYROUT  .']
  character(len=80), parameter :: wlines(3) = [character(len=80) :: &
      ' ** ERROR ** DISK FULL', '', '    CAUTION: LOW FLOW']

  nfail = 0
  open(31, file='abi_notes.txt', status='replace')
  ipr = 31
  ioerr = 31

  ! No operation named: nothing is counted or printed.
  opname = '**NONE**'
  call error
  call check(nerrs == 0 .and. nerrst == 0 .and. klcode == 0, 'error without an operation name')

  opname = 'MYROUT'
  iopnum = -1
  call error
  call check(nerrs == 1 .and. nerrst == 1 .and. klcode == 8, 'error counts and raises KLCODE to 8')
  call warn
  call check(nwarn == 1 .and. nwarnt == 1 .and. klcode == 8, 'warn counts and leaves KLCODE 8')
  iseg = 'BASIN1'
  iopnum = -2
  call errwrn('ERROR')
  iseg = 'STA7'
  iopnum = -3
  call errwrn('WARN')
  call check(nerrs == 2 .and. nwarn == 2, 'errwrn counts')

  ! One note per report when IOERR is IPR.
  call check_lines(31, want, 'note line')

  ! Operation-type names: outside 1..80 blank and the number cleared.
  numop = 81
  opid = 'xxxxxxxx'
  call fopcdx(opid, numop)
  call check(opid == ' ' .and. numop == 0, 'fopcdx of 81')
  numop = 70
  call fopcdx(opid, numop)
  call check(opid == ' ' .and. numop == 70, 'fopcdx of a slot without a type')

  ! Debug codes are the client's character words.
  ndebgs = 1
  idebgs(1) = 'MDYH'
  code = 'MDYH'
  call check(ifbug(code) == 1, 'ifbug of a code that is on')
  code = 'SEGI'
  call check(ifbug(code) == 0, 'ifbug of a code that is off')
  iall = 1
  call check(ifbug(code) == 1, 'ifbug with every code on')
  iall = 0
  ndebgs = 0

  ! Prefixed lines on LP, here a unit the client opened.
  open(32, file='abi_wlin.txt', status='replace')
  saved_lp = lp
  lp = 32
  call wlin('E', 'DISK FULL')
  call wlin('N', ' ')
  call wlin('B', ' ')
  call wlin('CAUTION', 'LOW FLOW')
  lp = saved_lp
  ! Nothing for the blank line.
  call check_lines(32, wlines, 'wlin line')

  call finish('notes')
contains
  include 'checks.inc'

  ! The file of UNIT holds exactly the lines WANT; the file is then removed.
  subroutine check_lines(unit, want, what)
    integer, intent(in) :: unit
    character(len=*), intent(in) :: want(:), what
    character(len=len(want)) :: line
    integer :: i, ios
    rewind(unit)
    do i = 1, size(want)
      read(unit, '(A)', iostat=ios) line
      call check(ios == 0 .and. line == want(i), what // ': ' // trim(line))
    end do
    read(unit, '(A)', iostat=ios) line
    call check(ios < 0, what // 's: more lines than expected')
    close(unit, status='delete')
  end subroutine
end program

! Example batch program: a small client of libvolmar, written as the forecast
! system's programs are. It stores its identity, prints a page of river
! stages read from its input cards with counted lines and page headers,
! reports a bad card through the error accounting, and ends through the
! end-of-run summary, whose completion code becomes its exit status.
program example_run
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  character*80 card
  character*8 station
  integer ios, ncards, istage, istat, numerr

  call set_upvrsx('1.0', '12/21/26', 'EXAMPLE', 0, 'GNU', 'UTIL')
  numerr = -1
  ncards = 0
  call uline(lp, 2)
  write (lp, '(''0'',2X,''STATION'',5X,''STAGE (CM)'')')
  do
    read (icd, '(A80)', iostat=ios) card
    if (ios /= 0) exit
    if (card(1:1) == '$') cycle
    ncards = ncards + 1
    station = card(1:8)
    ! Columns 10-15 hold the stage; a bad character is reported on LP.
    call ufa2i(card, 10, 6, istage, 1, lp, istat)
    if (istat /= 0) cycle
    call uline(lp, 1)
    write (lp, '(3X,A8,4X,I10)') station, istage
  end do
  call uline(lp, 2)
  write (lp, '(''0'',2X,''CARDS READ:'',I4)') ncards
  call ustop(lp, 0)
end program

! Example batch program: a small client of libvolmar, written as the forecast
! system's programs are. It stores its identity, then echoes its input cards
! on the print unit of the shared record UIOX.
program example_run
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  character*10 pgmvrn
  character*8 pgmvrd, pgmnam
  integer mpgmrg
  character*4 pgmcmp, pgmsys
  common /upvrsx/ pgmvrn, pgmvrd, pgmnam, mpgmrg, pgmcmp, pgmsys
  character*80 card
  integer ios, ncards

  pgmnam = 'EXAMPLE'
  pgmvrn = '1.0'
  pgmvrd = '12/21/26'
  write (lp, '(A,A,A,A)') ' PROGRAM ', pgmnam, ' VERSION ', pgmvrn
  ncards = 0
  do
    read (icd, '(A80)', iostat=ios) card
    if (ios /= 0) exit
    ncards = ncards + 1
    write (lp, '(1X,I4,2X,A)') ncards, trim(card)
  end do
  write (lp, '(A,I4)') ' CARDS READ: ', ncards
end program

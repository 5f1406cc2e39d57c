! A Fortran client ending its run: summaries asked for with sustop return
! their codes through the argument and COMMON, then suend ends the program
! with the completion code as its exit status (0 here) and never returns.
program endofrun
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  integer npspag, npsmln, npsnln, npsnlt, npsnlr, ipsnwp
  common /supagx/ npspag, npsmln, npsnln, npsnlt, npsnlr, ipsnwp
  integer ioerr, nwarn, nerr, ntwarn, nterr, icmcde, klcode, mpgwrn, npgwrn, mpgerr, npgerr
  integer istday, isthms, klstop, irncde, ielday, ielhms, nrwarn, nrerr
  integer(2) lpgwrn(500), lpgerr(500)
  common /suerrx/ ioerr, nwarn, nerr, ntwarn, nterr, icmcde, klcode, mpgwrn, npgwrn, lpgwrn, &
                  mpgerr, npgerr, lpgerr, istday, isthms, klstop, irncde, ielday, ielhms, nrwarn, nrerr
  integer iopnwp, iopplt, iopunt, ioptle, iopdmp, iopcnd, ioprck, iopovp, iopclg(2), ioptso, iopmxe, &
          iopstp, iopmxw, iopolg(2), iopmlv, iopntw, iopord
  common /suoptx/ iopnwp, iopplt, iopunt, ioptle, iopdmp, iopcnd, ioprck, iopovp, iopclg, ioptso, iopmxe, &
                  iopstp, iopmxw, iopolg, iopmlv, iopntw, iopord
  character*10 pgmvrn
  character*8 pgmvrd, pgmnam
  character*2 align   ! the two bytes gfortran would pad before MPGMRG
  integer mpgmrg
  character*4 pgmcmp, pgmsys
  common /cmtekova/ pgmvrn, pgmvrd, pgmnam, align, mpgmrg, pgmcmp, pgmsys
  character*100 lines(40)
  integer nfail, nread, istop
  nfail = 0

  lp = 21
  lpe = 21
  icdpun = 22
  open(lp, file='abi_endofrun.out', status='replace')
  npsmln = 200
  ioptso = 1
  iopmxe = 10
  mpgerr = 500
  istop = 0
  call sustop(istop)
  call check(istop == 0 .and. klcode == 0, 'a clean summary gives code 0')
  nterr = 1
  call sustop(istop)
  call check(istop == 8 .and. klcode == 8 .and. irncde == 8, 'after an error code 8, in COMMON too')
  nterr = 0
  istop = -1
  call sustop(istop)
  call check(istop == 0 .and. irncde == 8, 'sustop(-1) gives 0 and keeps the run code')
  close(lp)
  call read_back(lp, 'abi_endofrun.out', lines, nread)
  call check(nread >= 6, 'summary lines written')
  if (nread >= 6) call check(lines(6) == '0               COMPLETION CODE =  0', 'the short form ends with the code')

  pgmnam = 'ABIPGM'
  open(lp, status='scratch')
  call finish('endofrun')
  call suend
  print '(A)', 'FAIL suend returned'
contains
  include 'checks.inc'
  include 'read_back.inc'
end program

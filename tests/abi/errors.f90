! A Fortran client sets print options and counts errors and warnings; the
! effects are read back from its own COMMON /UPAGEX/, /UERORX/ and /UTIMRX/.
! The routines that end the process (ustop, ustop2) are not called here.
program errors
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  character*8 pusrid
  integer ipspag(99), ipslin(99), npspag(99), npsmln(99), npsnln(99), npsnlt(99), ipsnwp(99)
  common /upagex/ pusrid, ipspag, ipslin, npspag, npsmln, npsnln, npsnlt, ipsnwp
  integer maxcde, ierprt, icdprt, mxuerr, lueror(256), maxerr, nerr(256), nterr(256), mpgwrn(256), npgwrn(256)
  integer*2 lpgwrn(256, 1000)
  integer maxwrn, nwrn(256), ntwrn(256), mpgerr(256), npgerr(256)
  integer*2 lpgerr(256, 1000)
  common /uerorx/ maxcde, ierprt, icdprt, mxuerr, lueror, maxerr, nerr, nterr, mpgwrn, npgwrn, lpgwrn, &
                  maxwrn, nwrn, ntwrn, mpgerr, npgerr, lpgerr
  integer itmtot, itmela, istday, isthms, itmfil, itmprt
  common /utimrx/ itmtot, itmela, istday, isthms, itmfil, itmprt
  integer, external :: putenv
  integer :: istat, numerr, numwrn, i, slot, errs, wrns, nfail

  nfail = 0
  call check(maxerr == 500 .and. maxwrn == 500 .and. mxuerr == 256 .and. ierprt == 1 .and. icdprt == 1 .and. &
             mpgerr(256) == 1000, 'UERORX initial')

  ! Keyword options act on the unit LP of UIOX.
  call useto1('NOPAGHDR', istat)
  call check(istat == 0 .and. ipspag(lp) == -1, 'useto1 NOPAGHDR')
  call useto1('NOPAGNUM', istat)
  call check(istat == 0 .and. ipspag(lp) == 0, 'useto1 NOPAGNUM')
  call useto1('NOERWRPR', istat)
  call check(istat == 0 .and. ierprt == 0, 'useto1 NOERWRPR')
  call useto1('PAGHDR', istat)
  call useto1('ERWRPR', istat)
  call check(istat == 0 .and. ipspag(lp) == 1 .and. ierprt == 1, 'useto1 PAGHDR and ERWRPR')

  ! usetop takes only 0 and 1.
  call usetop(0, 2, 0, 1)
  call check(ipspag(lp) == 0 .and. ierprt == 1 .and. icdprt == 0 .and. itmprt == 1, 'usetop switches')
  call usetop(1, -1, 1, 0)
  call check(ipspag(lp) == 1 .and. icdprt == 1 .and. itmprt == 0, 'usetop switches back')

  call usetps(60, 50, 100, istat)
  call check(istat == 0 .and. npsmln(1) == 60 .and. npsmln(99) == 60, 'usetps sets all units')

  ! Counting: errors and warnings on LP, each announced and counted once.
  numerr = 0
  numwrn = 0
  call ueror(lp, 1, numerr)
  write(lp, '(A)') '+ABI CLIENT ERROR MESSAGE'
  slot = 0
  do i = 1, 256
    if (lueror(i) == lp .and. slot == 0) slot = i
  end do
  call check(slot > 0, 'ueror takes a slot for LP')
  if (slot == 0) slot = 1
  call check(numerr == 1 .and. nterr(slot) == 1 .and. maxcde == 8, 'ueror counts and raises MAXCDE')
  call uwarn(lp, 1, numwrn)
  write(lp, '(A)') '+ABI CLIENT WARNING MESSAGE'
  call check(numwrn == 1 .and. ntwrn(slot) == 1 .and. maxcde == 8, 'uwarn counts and keeps MAXCDE 8')
  call check(npgerr(slot) == 1 .and. lpgerr(slot, 1) == npspag(lp), 'the page of the error is listed')

  ! A page length out of bounds is an error of its own and changes nothing.
  errs = nterr(slot)
  call usetps(40, 50, 100, istat)
  call check(istat == 1 .and. npsmln(lp) == 60 .and. nterr(slot) == errs + 1, 'usetps out of bounds')

  ! An unknown option word is a warning.
  wrns = ntwrn(slot)
  call useto1('BOGUS', istat)
  call check(istat == 1 .and. ntwrn(slot) == wrns + 1, 'useto1 of an unknown word')

  ! Unit 0 counts only the caller's counter.
  call ueror(0, 1, numerr)
  call check(numerr == 2 .and. nterr(slot) == errs + 1, 'ueror on unit 0')

  ! Removal of temporary files needs the token kud_fs5files.
  call check(putenv('kud_fs5files=' // achar(0)) == 0, 'putenv_ of an empty kud_fs5files')
  istat = 9
  call kudclean(istat)
  call check(istat == 1, 'kudclean without kud_fs5files gives 1')

  call finish('errors')
contains
  include 'checks.inc'
end program

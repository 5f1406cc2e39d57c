! A Fortran client of the single-print-unit family: it writes its own error
! line on LP, calls suerrs, and the two overprinted banners follow that line
! in the file; the family's records are seen through their COMMON blocks.
program printunit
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
  integer iosdbg, istrce, nsdbug, isall, isdbug, isdbgl, isltrc(20), isldbg(20), isdrtn
  character*4 sdbug(20)
  character*8 sdbug2(20), sdrtn2(20)
  common /sudbgx/ iosdbg, istrce, nsdbug, sdbug, isall, isdbug, isdbgl, sdbug2, isltrc, isldbg, sdrtn2, isdrtn
  integer isbug
  external isbug
  character*100 lines(4)
  integer nfail, numerr, nread, nsecs
  nfail = 0

  lp = 21
  open(lp, file='abi_printunit.out', status='replace')
  npsmln = 60
  npspag = 1
  iopovp = 1
  iopmxe = 10
  mpgerr = 500
  numerr = 0
  write(lp, '(A)') '0*** ERROR - IN PRINTUNIT - A CLIENT MESSAGE'
  call suerrs(lp, 1, numerr)
  close(lp)
  call read_back(lp, 'abi_printunit.out', lines, nread)
  call check(lines(1) == '0*** ERROR - IN PRINTUNIT - A CLIENT MESSAGE', 'the client line first')
  call check(lines(2) == '+*** ERROR' .and. lines(3) == '+*** ERROR' .and. nread == 3, &
             'two overprinted banners right after it, nothing more')
  call check(numerr == 1 .and. nterr == 1 .and. nerr == 1 .and. nrerr == 1, 'the error counted')
  call check(npsnln == 1 .and. npgerr == 1 .and. lpgerr(1) == 1 .and. klcode == 8 .and. icmcde == 8, &
             'one line, page 1 listed, code 8')

  nsdbug = 2
  sdbug(1) = 'UTIL'
  sdbug(2) = 'SYS '
  isldbg(2) = 3
  call check(isbug('SYS') == 3, 'isbug finds a code set through COMMON')
  sdrtn2(2) = 'SUPAGE'
  isdrtn = 1
  call check(isbug('SYS ') == 0, 'a code limited to a routine gives 0')

  call susecs(235959, nsecs)
  call check(nsecs == 86399, 'susecs of 235959')

  call finish('printunit')
contains
  include 'checks.inc'
  include 'read_back.inc'
end program

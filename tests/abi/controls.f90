! A Fortran client of the processed database's controls: COMMON /PUNITS/,
! /PMAXDM/, /PDFTBL/ and /PTSCTL/ filled by the client, wpdbco writing them
! to files opened with upopen, and the records read back here.
program controls
  implicit none
  integer kprdtu(5), kindex, ktazpr, mxprdf, nmprdf
  common /punits/ kprdtu, kindex, ktazpr, mxprdf, nmprdf
  integer userpr(2), maxdtp, maxtms, minday, maxdat, maxdum(6), numtms, numdtp, numdum(46)
  common /pmaxdm/ userpr, maxdtp, maxtms, minday, maxdat, maxdum, numtms, numdtp, numdum
  integer datfil(18,100), nwddtp
  common /pdftbl/ datfil, nwddtp
  integer tscntr(16,5)
  common /ptsctl/ tscntr
  integer :: istat, nfail, ic, i, rec1(60), rec2(60), ts(16)

  nfail = 0
  call upopen(33, 'abi_controls_limits.dat', 60, 'U', ic)
  call upopen(34, 'abi_controls_series.dat', 16, 'U', ic)
  ktazpr = 33
  kprdtu(1) = 34
  nmprdf = 1
  maxdtp = 2
  numtms = 17
  do i = 1, 18
    datfil(i, 1) = i
    datfil(i, 2) = 100 + i
  end do
  tscntr = 9
  call wpdbco(istat)
  call check(istat == 0, 'wpdbco status')
  read (33, rec=1) rec1
  call check(rec1(3) == 2 .and. rec1(13) == 17, 'limits record from /PMAXDM/')
  read (33, rec=2) rec2
  call check(rec2(1) == 1 .and. rec2(10) == 0 .and. rec2(19) == 101 .and. rec2(37) == 0, 'table record from /PDFTBL/')
  call check(datfil(10, 2) == 0, 'word 10 cleared in /PDFTBL/')
  read (34, rec=1) ts
  call check(ts(5) == 1 .and. ts(6) == 0 .and. ts(16) == 9, 'series record from /PTSCTL/')
  call upclos(33, ' ', ic)
  call upclos(34, ' ', ic)
  call updele(0, 'abi_controls_limits.dat', ic)
  call updele(0, 'abi_controls_series.dat', ic)
  call finish('controls')
contains
  include 'checks.inc'
end program

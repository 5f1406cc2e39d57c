! A Fortran client sees the library's shared records through its own COMMON
! blocks: the initial values are there at start, and a store on either side is
! seen by the other.
program records
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  character*10 pgmvrn
  character*8 pgmvrd, pgmnam
  character*2 pad
  integer mpgmrg
  character*4 pgmcmp, pgmsys
  ! gfortran aligns MPGMRG on 4 bytes; the explicit filler says so.
  common /upvrsx/ pgmvrn, pgmvrd, pgmnam, pad, mpgmrg, pgmcmp, pgmsys
  character*8 pusrid
  integer ipspag(99), ipslin(99), npspag(99), npsmln(99), npsnln(99), npsnlt(99), ipsnwp(99)
  common /upagex/ pusrid, ipspag, ipslin, npspag, npsmln, npsnln, npsnlt, ipsnwp
  integer novprt
  common /uoptnx/ novprt
  integer nfail
  integer, external :: volmar_abi_peek_lp
  nfail = 0

  call check(lp == 6 .and. icd == 5 .and. lpd == 6 .and. lpe == 6 .and. icdpun == 7 .and. lsys == 3, 'UIOX initial')
  call check(pgmnam == 'GRAVILON' .and. pgmvrd == '03/20/07' .and. pgmsys == 'UTIL', 'UPVRSX initial')
  call check(pusrid == ' ' .and. ipspag(1) == 1 .and. ipslin(99) == 1 .and. npsmln(50) == 80 .and. npspag(1) == 0, &
             'UPAGEX initial')
  call check(novprt == 2, 'UOPTNX initial')

  lp = 9
  call check(volmar_abi_peek_lp() == 9, 'a Fortran store is seen by the library')
  call volmar_abi_poke_lp(12)
  call check(lp == 12, 'a library store is seen by Fortran')

  call finish('records')
contains
  include 'checks.inc'
end program

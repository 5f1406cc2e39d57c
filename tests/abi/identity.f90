! A Fortran client stores its identity with set_upvrsx and sees it in its own
! COMMON /UPVRSX/; the parameter string, the suffixed file name of a unit the
! client opened itself, the process facts and the placeholders answer through
! CHARACTER and INTEGER arguments passed by reference.
program identity
  use, intrinsic :: iso_c_binding, only: c_char, c_int, c_size_t
  implicit none
  interface
    subroutine gethomedirectory(home, length, home_len) bind(c, name='gethomedirectory')
      import :: c_char, c_int, c_size_t
      character(kind=c_char), intent(out) :: home(*)
      integer(c_int), intent(out) :: length
      integer(c_size_t), value :: home_len
    end subroutine
  end interface
  character*10 pgmvrn
  character*8 pgmvrd, pgmnam
  character*2 align   ! the two bytes gfortran would pad before MPGMRG
  integer mpgmrg
  character*4 pgmcmp, pgmsys
  common /upvrsx/ pgmvrn, pgmvrd, pgmnam, align, mpgmrg, pgmcmp, pgmsys
  integer, external :: system
  character(len=20) :: parm20
  character(len=3) :: parm3
  character(len=128) :: newnam
  character(len=200) :: dir
  character(kind=c_char, len=256) :: home
  character(len=256) :: env_home
  integer :: lparm, istat, pid, nfail
  integer(c_int) :: lhome
  double precision :: typerr

  nfail = 0

  call set_upvrsx('1.2.3', '12/21/26', 'KELMRIS', 7, 'GF12', 'UTIL')
  call check(pgmvrn == '1.2.3' .and. pgmvrd == '12/21/26' .and. pgmnam == 'KELMRIS' .and. mpgmrg == 7 .and. &
             pgmcmp == 'GF12' .and. pgmsys == 'UTIL', 'set_upvrsx seen in COMMON /UPVRSX/')

  ! The version banner only answers "-version"; this run has no argument.
  call argver

  parm20 = repeat('x', 20)
  call parmf(lparm, parm20)
  call check(lparm == 14 .and. parm20 == 'CHNG  OLD  NEW', 'parmf of KELMRIS: ' // parm20)
  call parmf(lparm, parm3)
  call check(lparm == 3 .and. parm3 == 'CHN', 'parmf cut to 3 characters: ' // parm3)
  pgmnam = 'GENSTORE'
  call ugtprm(lparm, parm20)
  call check(lparm == 3 .and. parm20 == 'NEW', 'ugtprm after a client store of PGMNAM: ' // parm20)
  pgmnam = 'OTHER'
  call parmf(lparm, parm20)
  call check(lparm == 0 .and. parm20 == ' ', 'parmf of another program is blank')

  ! usufit on a unit the client opened.
  call getcwd(dir)
  open(41, file=trim(dir) // '/flow.dat', status='replace')
  call usufit(41, '_a', newnam, istat)
  call check(istat == 0 .and. newnam == trim(dir) // '/flow_a.dat', 'usufit inserts before the extension: ' // newnam)
  call usufit(41, ' ', newnam, istat)
  call check(istat == 0 .and. newnam == trim(dir) // '/flow.dat', 'usufit with a blank suffix: ' // newnam)
  close(41, status='delete')
  newnam = 'stale'
  istat = 9
  call usufit(41, '_a', newnam, istat)
  call check(istat == 0 .and. newnam == ' ', 'usufit on a closed unit gives a blank name')

  call getpid2(pid)
  call check(pid == getpid(), 'getpid2 agrees with the run time')

  call check(system('exit 0' // achar(0)) == 0, 'system_ of a command that succeeds')
  call check(system('exit 3' // achar(0)) /= 0, 'system_ reports a failing command')

  call get_environment_variable('HOME', env_home)
  home = repeat('x', 256)
  call gethomedirectory(home, lhome, len(home, kind=c_size_t))
  call check(lhome == len_trim(env_home) .and. home(1:lhome) == trim(env_home), 'gethomedirectory gives HOME')

  ! Placeholders only clear their status.
  istat = 99
  call pdendq('RELEASE', istat)
  call check(istat == 0, 'pdendq clears its status')
  istat = 99
  typerr = 1d0
  call ugtres(1, 2, 3, 4, 5, 6, 7, 8, 9, typerr, 0, istat)
  call check(istat == 0, 'ugtres clears its status')

  call finish('identity')
contains
  include 'checks.inc'
end program

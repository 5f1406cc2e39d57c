! A Fortran client of the database lock files: group lock names and group locks
! with CHARACTER arguments, and the primitives lockset/lockfree reached by the
! Fortran name (lockset_), with the path's length passed by reference.
program locks
  implicit none
  integer ur, uw, utr, utw, ue, uu, uprecl(256), muprecl
  common /updaio/ ur, uw, utr, utw, ue, uu, uprecl, muprecl
  integer, external :: putenv, lockset, lockfree
  character(len=60) :: setting, path
  character(len=20) :: name
  integer :: kond, nlen, nfail

  nfail = 0
  ue = -1
  setting = 'locks_dir=.' // achar(0)
  call check(putenv(setting) == 0, 'putenv locks_dir')
  setting = 'kud_files=/d/sets' // achar(0)
  call check(putenv(setting) == 0, 'putenv kud_files')
  setting = 'kud_level=abi' // achar(0)
  call check(putenv(setting) == 0, 'putenv kud_level')
  setting = 'kud_fs5files=/d/sets/abi/fs5files' // achar(0)
  call check(putenv(setting) == 0, 'putenv kud_fs5files')

  name = repeat('#', 20)
  call hmake_kud_lock('PDB    ', name, nlen, kond)
  call check(kond == 0 .and. nlen == 11 .and. name == 'kud.abi_PDB', 'group lock name: ' // name)
  call hmake_kud_lock('pdb    ', name, nlen, kond)
  call check(kond == 1, 'lower-case id refused')

  call hset_kud_lock('write', 'PDB    ', kond)
  call check(kond == 0, 'group lock taken')
  ! The same file again through the primitives: one more holder of the held entry.
  path = './kud.abi_PDB'
  call check(lockset(path, len_trim(path), 'w') == 0, 'lockset of a held path')
  call check(lockfree(path, len_trim(path)) == 0, 'lockfree of that holder')
  call hfree_kud_lock('PDB    ', kond)
  call check(kond == 0, 'group lock released')
  call check(lockfree(path, len_trim(path)) == -1, 'nothing left to release')

  call hlockfiles('  NOLK  ', kond)
  call check(kond == 0, 'class NOLK taken')
  call hunlockfiles('NOLK', kond)
  call check(kond == 0, 'class NOLK released')

  call finish('locks')
contains
  include 'checks.inc'
end program

! A Fortran client of the data types: "DATATYPE" and "RRSTYPE2" written into
! a system directory named by vtq_sys_dir, udtype and udtrrs called with
! CHARACTER*4 arrays, and the not-wanted markers ("NONE", -99, -99.0) that
! keep an array untouched.
program datatypes
  use, intrinsic :: iso_c_binding, only: c_char, c_int, c_null_char
  implicit none
  interface
    integer(c_int) function setenv(name, value, overwrite) bind(C, name='setenv')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: name(*), value(*)
      integer(c_int), value :: overwrite
    end function
  end interface
  integer, parameter :: m = 3
  character*4 :: type(m), dimn(m), unit(m), time(m), umiss(m), untin(m), untout(m), distrb(m)
  integer :: miss(m), nval(m), nadd(m), iwrt(m), iclass(m), itime(m), lfield(m), numdec(m)
  real :: chkmin(m), chkmax(m)
  integer :: ntype, istat, nfail
  character(len=256) :: dir

  nfail = 0
  call execute_command_line('mkdir -p abi_datatypes_sys')
  call getcwd(dir)
  dir = trim(dir) // '/abi_datatypes_sys'
  istat = setenv('vtq_sys_dir' // c_null_char, trim(dir) // c_null_char, 1_c_int)
  open (10, file=trim(dir) // '/DATATYPE', status='replace')
  write (10, '(A)') 'MAP  MEAN AREAL PRECIPITATION'
  write (10, '(A)') 'MAP  L    AREA ACCM VADI  1'
  write (10, '(A)') 'MAP  VADI MM   YES  PP    0'
  write (10, '(A)') 'SQIN INSTANTANEOUS FLOW'
  write (10, '(A)') 'SQIN L3/T AREA INST BOTH  1'
  write (10, '(A)') 'SQIN VADI CMS  NO   FC    2'
  write (10, '(A)') 'SQIN CALB'
  close (10)
  open (10, file=trim(dir) // '/RRSTYPE2', status='replace')
  write (10, '(A)') '* OBSERVED DATA TYPES'
  write (10, '(A)') '     RIVER STAGE'
  write (10, '(A)') 'STG  STG INST NONE FT   M    NORM 6 2  -10     99.5'
  close (10)

  dimn(1) = 'NONE'
  nadd(1) = -99
  call udtype('VADI', m, ntype, type, dimn, unit, miss, nval, time, nadd, iwrt, istat)
  call check(istat == 0 .and. ntype == 2, 'udtype status and count')
  call check(type(1) == 'MAP' .and. type(2) == 'SQIN' .and. type(3) == '----', 'udtype TYPE')
  call check(unit(2) == 'CMS' .and. time(1) == 'ACCM', 'udtype UNIT and TIME')
  call check(miss(1) == 1 .and. miss(2) == 0 .and. iwrt(2) == 1 .and. nval(3) == -1, 'udtype numbers')
  call check(dimn(1) == 'NONE' .and. nadd(1) == -99, 'udtype leaves unwanted arrays')

  umiss(1) = 'NONE'
  chkmin(1) = -99.0
  call udtrrs(m, ntype, type, iclass, itime, umiss, untin, untout, distrb, lfield, numdec, chkmin, chkmax, istat)
  call check(istat == 0 .and. ntype == 1 .and. type(1) == 'STG' .and. type(2) == '????', 'udtrrs types')
  call check(iclass(1) == 1 .and. itime(1) == 2 .and. untout(1) == 'M' .and. lfield(1) == 6, 'udtrrs fields')
  call check(chkmax(1) == 99.5 .and. chkmax(2) == -999.0, 'udtrrs limits')
  call check(umiss(1) == 'NONE' .and. chkmin(1) == -99.0, 'udtrrs leaves unwanted arrays')

  call execute_command_line('rm -rf abi_datatypes_sys')
  call finish('datatypes')
contains
  include 'checks.inc'
end program

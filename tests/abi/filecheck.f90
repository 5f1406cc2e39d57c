! A Fortran client calls the file checks, which are C functions with
! NUL-ended texts, through BIND(C) interfaces; check_access_mode_ takes every
! argument by reference. The files checked are made by the program itself, and
! the PE-code map is read into the library's table, whose row count the client
! sees as the C variable num_pe_maps.
module pe_map_table
  use, intrinsic :: iso_c_binding, only: c_int
  implicit none
  integer(c_int), bind(c, name='num_pe_maps') :: num_pe_maps
end module

program filecheck
  use pe_map_table, only: num_pe_maps
  use, intrinsic :: iso_c_binding, only: c_char, c_int, c_null_char
  implicit none
  interface
    subroutine check_exist(name, type, iexist, iprint) bind(c, name='check_exist')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: name(*), type(*)
      integer(c_int), intent(out) :: iexist
      integer(c_int), value :: iprint
    end subroutine
    subroutine check_access_mode(pathname, mode, ireturn, iprint) bind(c, name='check_access_mode_')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: pathname(*), mode(*)
      integer(c_int), intent(out) :: ireturn
      integer(c_int), intent(in) :: iprint
    end subroutine
    subroutine check_if_comment(string, istat) bind(c, name='check_if_comment')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: string(*)
      integer(c_int), intent(out) :: istat
    end subroutine
    subroutine read_pe_mapfile(dirname, num, istat) bind(c, name='read_pe_mapfile')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: dirname(*)
      integer(c_int), intent(out) :: num, istat
    end subroutine
    subroutine get_pe_table(pe_code, db_table, istat) bind(c, name='get_pe_table')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: pe_code(*)
      character(kind=c_char), intent(out) :: db_table(*)
      integer(c_int), intent(out) :: istat
    end subroutine
  end interface
  character(kind=c_char, len=*), parameter :: nul = c_null_char, nl = achar(10)
  character(kind=c_char, len=*), parameter :: full = 'abi_full.txt' // c_null_char, empty = 'abi_empty.txt' // c_null_char
  character(kind=c_char, len=25) :: table
  integer(c_int) :: iexist, ireturn, istat, noprint
  integer :: nfail

  nfail = 0
  noprint = 0

  open(35, file='abi_full.txt', status='replace')
  write(35, '(A)') 'gauge data'
  close(35)
  open(35, file='abi_empty.txt', status='replace')
  close(35)

  call check_exist(full, 'file' // nul, iexist, 0)
  call check(iexist == 1, 'check_exist of a file with data')
  call check_exist(empty, 'file' // nul, iexist, 0)
  call check(iexist == -2, 'check_exist of an empty file')
  call check_exist(empty, 'directory' // nul, iexist, 0)
  call check(iexist == 1, 'check_exist of an empty file as another kind')
  call check_exist('abi_missing.txt' // nul, 'file' // nul, iexist, 0)
  call check(iexist == 0, 'check_exist of a missing file')
  call check_exist('data/' // nul, 'file' // nul, iexist, 0)
  call check(iexist == -1, 'check_exist of a directory name as a file')

  call check_access_mode(full, 'rw' // nul, ireturn, noprint)
  call check(ireturn == 0, 'check_access_mode rw of a file the program wrote')
  call check_access_mode(full, 'w' // nul, ireturn, noprint)
  call check(ireturn == 2, 'check_access_mode of mode w')
  call check_access_mode('abi_missing.txt' // nul, 'r' // nul, ireturn, noprint)
  call check(ireturn == 1, 'check_access_mode of a missing file')

  call check_if_comment('# x' // nl // nul, istat)
  call check(istat == 1, 'check_if_comment of a # line')
  call check_if_comment('  # x' // nl // nul, istat)
  call check(istat == 0, 'check_if_comment of a # after blanks')

  ! The map: HG before H, so every code beginning with H finds HG's table;
  ! a third field of two or more characters replaces the table name.
  open(35, file='pe_map', status='replace')
  write(35, '(A)') '# PE code map'
  write(35, '(A)') 'HG height'
  write(35, '(A)') 'H  other'
  write(35, '(A)') 'PP precip pcpn_table'
  write(35, '(A)') 'PC precip X'
  close(35)
  call read_pe_mapfile('.' // nul, num_pe_maps, istat)
  call check(istat == 0 .and. num_pe_maps == 4, 'read_pe_mapfile counts the rows')
  call get_pe_table('HP' // nul, table, istat)
  call check(istat == 0 .and. table(1:index(table, nul) - 1) == 'height', 'get_pe_table of HP')
  call get_pe_table('PP' // nul, table, istat)
  call check(istat == 0 .and. table(1:index(table, nul) - 1) == 'pcpn_table', 'get_pe_table of PP')
  call get_pe_table('PC' // nul, table, istat)
  call check(istat == 0 .and. table(1:index(table, nul) - 1) == 'precip', 'a one-character third field is ignored')
  call get_pe_table('PX' // nul, table, istat)
  call check(istat == 1, 'get_pe_table of a code not in the map')

  open(35, file='pe_map')
  close(35, status='delete')
  open(35, file='abi_full.txt')
  close(35, status='delete')
  open(35, file='abi_empty.txt')
  close(35, status='delete')
  call finish('filecheck')
contains
  include 'checks.inc'
end program

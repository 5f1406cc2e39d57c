! C-callable binding to the Fortran run time's units. Each entry point is one
! I/O statement (or a short group of them) with IOSTAT=, so the library and a
! Fortran client share one unit table. Statuses are the run time's own IOSTAT
! values; the C++ side maps them. -99 means "unit not connected" (the unit is
! inquired first, so no implicit fort.N file is ever created).
module volmar_fortran_units
  use iso_c_binding
  implicit none
  private

  integer(c_int), parameter :: not_connected = -99

contains

  ! The run time's descriptor lookup answers as INQUIRE(OPENED=) does (-1 for
  ! a unit not connected, also for one outside the valid numbers) at about
  ! half its cost, and this is asked before every checked transfer.
  logical function connected(unit)
    integer(c_int), intent(in) :: unit
    connected = fnum(unit) >= 0
  end function connected

  ! True (with ios set) when a checked transfer finds its unit not connected.
  logical function refused(unit, check, ios)
    integer(c_int), intent(in) :: unit, check
    integer(c_int), intent(out) :: ios
    refused = .false.
    if (check == 0) return  ! Fortran need not short-circuit: ask only when asked to
    refused = .not. connected(unit)
    if (refused) ios = not_connected
  end function refused

  ! Whether the unit is connected, and its record length (0 when not direct).
  logical function direct_recl(unit, rl)
    integer(c_int), intent(in) :: unit
    integer, intent(out) :: rl
    character(len=12) :: acc
    integer :: ios
    rl = 0
    inquire(unit=unit, opened=direct_recl, access=acc, recl=rl, iostat=ios)
    if (ios /= 0) direct_recl = .false.
    if (acc /= 'DIRECT') rl = 0
  end function direct_recl

  ! ---- connections --------------------------------------------------------

  ! status: 0 unknown, 1 old, 2 new, 3 replace, 4 scratch; access: 0 sequential,
  ! 1 direct; form: 0 formatted, 1 unformatted; recl in bytes (direct only).
  subroutine volmar_fu_open(unit, name, nlen, status, access, form, recl, ios) &
      bind(C, name='volmar_fu_open')
    integer(c_int), value :: unit, nlen, status, access, form, recl
    character(kind=c_char), intent(in) :: name(*)
    integer(c_int), intent(out) :: ios
    call open_named(unit, name, nlen, status, access, form, recl, ios)
  end subroutine volmar_fu_open

  subroutine open_named(unit, name, nlen, status, access, form, recl, ios)
    integer(c_int), intent(in) :: unit, nlen, status, access, form, recl
    character(len=nlen), intent(in) :: name(1)
    integer(c_int), intent(out) :: ios
    character(len=7) :: st
    character(len=10) :: acc
    character(len=11) :: frm
    integer :: i
    select case (status)
    case (1); st = 'OLD'
    case (2); st = 'NEW'
    case (3); st = 'REPLACE'
    case (4); st = 'SCRATCH'
    case default; st = 'UNKNOWN'
    end select
    acc = merge('DIRECT    ', 'SEQUENTIAL', access == 1)
    frm = merge('UNFORMATTED', 'FORMATTED  ', form == 1)
    if (status == 4) then
      if (access == 1) then
        open(unit, status='SCRATCH', access=acc, form=frm, recl=recl, iostat=i)
      else
        open(unit, status='SCRATCH', access=acc, form=frm, iostat=i)
      end if
    else if (access == 1) then
      open(unit, file=name(1), status=st, access=acc, form=frm, recl=recl, iostat=i)
    else
      open(unit, file=name(1), status=st, access=acc, form=frm, iostat=i)
    end if
    ios = i
  end subroutine open_named

  ! Reconnects a standard unit to its stream after a file replaced it.
  subroutine volmar_fu_reopen_std(unit, name, nlen, ios) bind(C, name='volmar_fu_reopen_std')
    integer(c_int), value :: unit, nlen
    character(kind=c_char), intent(in) :: name(*)
    integer(c_int), intent(out) :: ios
    call reopen_named(unit, name, nlen, ios)
  end subroutine volmar_fu_reopen_std

  subroutine reopen_named(unit, name, nlen, ios)
    integer(c_int), intent(in) :: unit, nlen
    character(len=nlen), intent(in) :: name(1)
    integer(c_int), intent(out) :: ios
    integer :: i
    if (unit == 5) then
      open(unit, file=name(1), status='OLD', action='READ', iostat=i)
    else
      open(unit, file=name(1), status='OLD', action='WRITE', position='APPEND', iostat=i)
    end if
    ios = i
  end subroutine reopen_named

  subroutine volmar_fu_close(unit, delete, ios) bind(C, name='volmar_fu_close')
    integer(c_int), value :: unit, delete
    integer(c_int), intent(out) :: ios
    integer :: i
    if (delete == 1) then
      close(unit, status='DELETE', iostat=i)
    else if (delete == 2) then
      close(unit, status='KEEP', iostat=i)
    else
      close(unit, iostat=i)
    end if
    ios = i
  end subroutine volmar_fu_close

  ! Rewinds the unit (rewind 1) or flushes it (rewind 0).
  subroutine volmar_fu_position(unit, rewind_it, ios) bind(C, name='volmar_fu_position')
    integer(c_int), value :: unit, rewind_it
    integer(c_int), intent(out) :: ios
    integer :: i
    if (.not. connected(unit)) then
      ios = not_connected
      return
    end if
    if (rewind_it /= 0) then
      rewind(unit, iostat=i)
    else
      flush(unit, iostat=i)
    end if
    ios = i
  end subroutine volmar_fu_position

  ! The descriptor of the file on a unit (-1 when none).
  subroutine volmar_fu_fd(unit, fd) bind(C, name='volmar_fu_fd')
    integer(c_int), value :: unit
    integer(c_int), intent(out) :: fd
    fd = -1
    if (connected(unit)) fd = fnum(unit)
  end subroutine volmar_fu_fd

  subroutine volmar_fu_flush_all() bind(C, name='volmar_fu_flush_all')
    call flush()
  end subroutine volmar_fu_flush_all

  ! opened, named: 0/1; name: up to ncap characters, its length in nlen;
  ! direct, unformatted: 0/1; recl: record length of a direct unit.
  subroutine volmar_fu_inquire_unit(unit, opened, named, name, ncap, nlen, direct, unformatted, recl, ios) &
      bind(C, name='volmar_fu_inquire_unit')
    integer(c_int), value :: unit, ncap
    integer(c_int), intent(out) :: opened, named, nlen, direct, unformatted, recl, ios
    character(kind=c_char), intent(inout) :: name(*)
    call inquire_unit(unit, opened, named, name, ncap, nlen, direct, unformatted, recl, ios)
  end subroutine volmar_fu_inquire_unit

  subroutine inquire_unit(unit, opened, named, name, ncap, nlen, direct, unformatted, recl, ios)
    integer(c_int), intent(in) :: unit, ncap
    integer(c_int), intent(out) :: opened, named, nlen, direct, unformatted, recl, ios
    character(len=ncap), intent(inout) :: name(1)
    logical :: op, nm
    character(len=12) :: acc, frm
    integer :: i, rl
    opened = 0; named = 0; nlen = 0; direct = 0; unformatted = 0; recl = 0
    name(1) = ' '
    inquire(unit=unit, opened=op, iostat=i)
    ios = i
    if (i /= 0 .or. .not. op) return
    opened = 1
    inquire(unit=unit, named=nm, access=acc, form=frm, recl=rl, iostat=i)
    ios = i
    if (i /= 0) return
    if (nm) then
      inquire(unit=unit, name=name(1), iostat=i)
      ios = i
      if (i /= 0) return
      named = 1
      nlen = len_trim(name(1))
    end if
    if (acc == 'DIRECT') direct = 1
    if (frm == 'UNFORMATTED') unformatted = 1
    recl = rl
  end subroutine inquire_unit

  subroutine volmar_fu_inquire_file(name, nlen, opened, number, ios) bind(C, name='volmar_fu_inquire_file')
    integer(c_int), value :: nlen
    character(kind=c_char), intent(in) :: name(*)
    integer(c_int), intent(out) :: opened, number, ios
    call inquire_file(name, nlen, opened, number, ios)
  end subroutine volmar_fu_inquire_file

  subroutine inquire_file(name, nlen, opened, number, ios)
    integer(c_int), intent(in) :: nlen
    character(len=nlen), intent(in) :: name(1)
    integer(c_int), intent(out) :: opened, number, ios
    logical :: op
    integer :: i, n
    opened = 0
    number = -1
    inquire(file=name(1), opened=op, number=n, iostat=i)
    ios = i
    if (i /= 0) return
    if (op) then
      opened = 1
      number = n
    end if
  end subroutine inquire_file

  ! ---- formatted sequential records ---------------------------------------

  ! Writes text(1:n) as one record, or as a piece of one when advance is 0.
  subroutine volmar_fu_put(unit, text, n, advance, check, ios) bind(C, name='volmar_fu_put')
    integer(c_int), value :: unit, n, advance, check
    character(kind=c_char), intent(in) :: text(*)
    integer(c_int), intent(out) :: ios
    if (refused(unit, check, ios)) return
    call put(unit, text, n, advance, ios)
  end subroutine volmar_fu_put

  subroutine put(unit, text, n, advance, ios)
    integer(c_int), intent(in) :: unit, n, advance
    character(len=n), intent(in) :: text(1)
    integer(c_int), intent(out) :: ios
    integer :: i
    if (advance /= 0) then
      write(unit, '(A)', iostat=i) text(1)
    else
      write(unit, '(A)', advance='NO', iostat=i) text(1)
    end if
    ios = i
  end subroutine put

  ! Reads up to cap characters of the current record without advancing; got is
  ! the number read. ios: 0 more of the record follows, 1 the record ended,
  ! -1 end of file, else the run time's error.
  subroutine volmar_fu_get(unit, buf, cap, got, check, ios) bind(C, name='volmar_fu_get')
    integer(c_int), value :: unit, cap, check
    character(kind=c_char), intent(inout) :: buf(*)
    integer(c_int), intent(out) :: got, ios
    got = 0
    if (refused(unit, check, ios)) return
    call get(unit, buf, cap, got, ios)
  end subroutine volmar_fu_get

  subroutine get(unit, buf, cap, got, ios)
    use iso_fortran_env, only: iostat_end, iostat_eor
    integer(c_int), intent(in) :: unit, cap
    character(len=cap), intent(inout) :: buf(1)
    integer(c_int), intent(out) :: got, ios
    integer :: i, sz
    character(len=120) :: msg
    sz = 0
    msg = ' '
    read(unit, '(A)', advance='NO', size=sz, iostat=i, iomsg=msg) buf(1)
    got = sz
    if (i == iostat_eor) then
      ios = 1
    else if (i == iostat_end) then
      ios = -1
    else if (i /= 0 .and. index(msg, 'after EOF') > 0) then
      ios = -1  ! a read after end of file is end of file again
    else
      ios = i
    end if
  end subroutine get

  ! ---- unformatted sequential records -------------------------------------

  subroutine volmar_fu_write_unf(unit, bytes, n, ios) bind(C, name='volmar_fu_write_unf')
    integer(c_int), value :: unit, n
    integer(c_int8_t), intent(in) :: bytes(n)
    integer(c_int), intent(out) :: ios
    integer :: i
    if (.not. connected(unit)) then
      ios = not_connected
      return
    end if
    write(unit, iostat=i) bytes
    ios = i
  end subroutine volmar_fu_write_unf

  ! Reads the first n bytes of the next record (n = 0 skips one record).
  subroutine volmar_fu_read_unf(unit, bytes, n, ios) bind(C, name='volmar_fu_read_unf')
    integer(c_int), value :: unit, n
    integer(c_int8_t), intent(inout) :: bytes(n)
    integer(c_int), intent(out) :: ios
    integer :: i
    character(len=120) :: msg
    if (.not. connected(unit)) then
      ios = not_connected
      return
    end if
    msg = ' '
    read(unit, iostat=i, iomsg=msg) bytes
    if (i > 0 .and. index(msg, 'after EOF') > 0) i = -1
    ios = i
  end subroutine volmar_fu_read_unf

  ! ---- direct-access records -----------------------------------------------

  subroutine volmar_fu_write_dir(unit, rec, bytes, n, ios) bind(C, name='volmar_fu_write_dir')
    integer(c_int), value :: unit, rec, n
    integer(c_int8_t), intent(in) :: bytes(n)
    integer(c_int), intent(out) :: ios
    integer :: i, rl
    if (.not. direct_recl(unit, rl)) then
      ios = not_connected
      return
    end if
    if (rl > 0 .and. n > rl) then  ! refused here: a failed transfer spoils the unit
      ios = 5015
      return
    end if
    write(unit, rec=rec, iostat=i) bytes
    ios = i
  end subroutine volmar_fu_write_dir

  ! A record that starts at or past the end of the file reads as end of file
  ! (-1) with the bytes zero-filled; the run time itself calls that an error.
  ! The bytes of a last record that the file holds only in part read as zeros
  ! too: the run time leaves them as they were.
  subroutine volmar_fu_read_dir(unit, rec, bytes, n, ios) bind(C, name='volmar_fu_read_dir')
    integer(c_int), value :: unit, rec, n
    integer(c_int8_t), intent(inout) :: bytes(n)
    integer(c_int), intent(out) :: ios
    integer :: i, j, rl
    integer(c_int64_t) :: sz
    if (.not. direct_recl(unit, rl)) then
      ios = not_connected
      return
    end if
    if (rl > 0 .and. n > rl) then
      ios = 5016
      return
    end if
    bytes = 0
    read(unit, rec=rec, iostat=i) bytes
    if (i /= 0) then
      inquire(unit=unit, size=sz, iostat=j)
      if (j == 0 .and. rl > 0 .and. sz >= 0 .and. int(rec - 1, c_int64_t) * rl >= sz) then
        bytes = 0
        i = -1
      end if
    end if
    ios = i
  end subroutine volmar_fu_read_dir

  ! ---- command line ---------------------------------------------------------

  integer(c_int) function volmar_fu_arg_count() bind(C, name='volmar_fu_arg_count')
    volmar_fu_arg_count = command_argument_count()
  end function volmar_fu_arg_count

  ! Argument i (0 = the program) into buf(1:cap); its full length in alen.
  subroutine volmar_fu_arg(i, buf, cap, alen, ios) bind(C, name='volmar_fu_arg')
    integer(c_int), value :: i, cap
    character(kind=c_char), intent(inout) :: buf(*)
    integer(c_int), intent(out) :: alen, ios
    call get_arg(i, buf, cap, alen, ios)
  end subroutine volmar_fu_arg

  subroutine get_arg(i, buf, cap, alen, ios)
    integer(c_int), intent(in) :: i, cap
    character(len=cap), intent(inout) :: buf(1)
    integer(c_int), intent(out) :: alen, ios
    integer :: l, s
    call get_command_argument(i, buf(1), l, s)
    alen = l
    ios = s
  end subroutine get_arg

end module volmar_fortran_units

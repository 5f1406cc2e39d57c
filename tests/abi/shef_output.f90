! A Fortran client writes decoded SHEF values as binary records through the
! registry, the output-form register and SHOUT, and reads them back with its
! own unformatted READ; then the two-line form on a formatted unit.
program shef_output
  implicit none
  character(len=8) :: id, jid, pc, blanks
  character(len=4) :: c1, c2, ct, cs, ce, cq
  character(len=80) :: quo, quo2
  integer :: obs(6), cre(6), idur, irev, itime, ierr, nfail, ios
  real :: codp
  double precision :: valu
  character(len=1) :: form

  nfail = 0
  open(21, file='shef_output.bin', form='unformatted', status='replace')
  call shsavu('P_SHEFOUT   ', 21)
  call shsavu('P_SHEFERROR ', -1)
  form = 'B'
  call shfmot('PUT_VALUE   ', form)
  quo = 'retained comment'
  call shout('STN01   ', 2026, 8, 15, 6, 30, 0, 0, 0, 0, 0, 0, 0, 'HGIRZZ  ', 0, -1.0, 12.5d0, 'G', 1, &
             'GRP1    ', 0, quo, ierr)
  call check(ierr == 0, 'binary write')
  close(21)

  open(21, file='shef_output.bin', form='unformatted', status='old')
  read(21, iostat=ios) id, obs, cre, c1, c2, idur, ct, cs, ce, codp, valu, cq, irev, jid, itime, pc, blanks, quo2
  call check(ios == 0, 'record read back')
  call check(id == 'STN01' .and. all(obs == (/2026, 8, 15, 6, 30, 0/)) .and. all(cre == 0), 'identifier and dates')
  call check(c1 == 'H' .and. c2 == 'G' .and. ct == 'R' .and. cs == 'Z' .and. ce == 'Z', 'code slots')
  call check(idur == 0 .and. codp == -1.0 .and. valu == 12.5d0 .and. cq == 'G', 'duration, probability, value')
  call check(irev == 1 .and. jid == 'GRP1' .and. itime == 0 .and. pc == 'HGIRZZ', 'revision, group, code')
  call check(blanks == ' ' .and. quo2 == quo, 'comment')
  close(21, status='delete')

  ! Form and units are fetched on the first value of a run only.
  call shsavu('P_SHEFOUT   ', 22)
  form = '2'
  call shfmot('PUT_VALUE   ', form)
  form = ' '
  call shfmot('GET_VALUE   ', form)
  call check(form == '2', 'form read back')
  call finish('shef_output')
contains
  include 'checks.inc'
end program

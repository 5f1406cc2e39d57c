! A Fortran client runs the SHEF decoder twice in one process: each run on its
! own units, output form and parameter file, registered with SHSAVU, and reads
! what each run wrote with its own READ.
program shef_decode
  implicit none
  character(len=200) :: line
  character(len=8) :: id, jid, pc, blanks
  character(len=4) :: c1, c2, ct, cs, ce, cq
  character(len=80) :: quo
  integer :: obs(6), cre(6), idur, irev, itime, ios, nfail
  real :: codp
  double precision :: valu
  character(len=1) :: form

  nfail = 0
  ! Run 1: one-line text, the first parameter file (HG factor 3.2808).
  open(33, file='shef_decode_parm1', status='replace')
  write(33,'(A)') '*1 SI TO ENGLISH CONVERSION FACTORS (NEGATIVE: CELSIUS TO FAHRENHEIT)'
  write(33,'(A)') 'HG               3.2808'
  write(33,'(A)') 'HP               3.2808'
  write(33,'(A)') 'HY               3.2808'
  write(33,'(A)') 'QR              35.3147'
  write(33,'(A)') 'QY              35.3147'
  write(33,'(A)') 'PP              0.03937'
  write(33,'(A)') 'PC              0.03937'
  write(33,'(A)') 'PY              0.03937'
  write(33,'(A)') 'SD               0.3937'
  write(33,'(A)') 'SF               0.3937'
  write(33,'(A)') 'SW              0.03937'
  write(33,'(A)') 'TA                 -1.0'
  write(33,'(A)') 'TX                 -1.0'
  write(33,'(A)') 'TN                 -1.0'
  write(33,'(A)') 'US               2.2369'
  write(33,'(A)') '*2 DURATION CODES'
  write(33,'(A)') 'I      0'
  write(33,'(A)') 'U      1'
  write(33,'(A)') 'H   1001'
  write(33,'(A)') 'Q   1006'
  write(33,'(A)') 'D   2001'
  write(33,'(A)') 'M   3001'
  write(33,'(A)') 'Y   4001'
  write(33,'(A)') 'V   5003'
  write(33,'(A)') 'Z   5000'
  write(33,'(A)') '*3 TYPE AND SOURCE CODES'
  write(33,'(A)') 'RZ  1'
  write(33,'(A)') 'RG  1'
  write(33,'(A)') 'R2  1'
  write(33,'(A)') 'FZ  1'
  write(33,'(A)') 'FF  1'
  write(33,'(A)') 'PZ  1'
  write(33,'(A)') 'CZ  1'
  write(33,'(A)') '*4 EXTREMUM CODES'
  write(33,'(A)') 'Z   1'
  write(33,'(A)') 'X   1'
  write(33,'(A)') 'N   1'
  write(33,'(A)') '*5 PROBABILITY CODES'
  write(33,'(A)') 'Z                 -1.0'
  write(33,'(A)') 'A                0.002'
  write(33,'(A)') '1                  0.1'
  write(33,'(A)') '5                  0.5'
  write(33,'(A)') '9                  0.9'
  write(33,'(A)') '*6 SEND CODES'
  write(33,'(A)') 'HY HGIRZZ   1'
  write(33,'(A)') 'QY QRIRZZ   1'
  write(33,'(A)') 'PY PPDRZZ   1'
  write(33,'(A)') 'TX TAIRZX   0'
  write(33,'(A)') 'TN TAIRZN   0'
  write(33,'(A)') '*7 DATA QUALIFIERS'
  write(33,'(A)') 'G'
  write(33,'(A)') 'M'
  write(33,'(A)') 'E'
  write(33,'(A)') 'R'
  write(33,'(A)') 'Q'
  write(33,'(A)') 'S'
  write(33,'(A)') 'V'
  write(33,'(A)') '*8 CURRENT DATE (CENTURY, YEAR, MONTH, DAY)'
  write(33,'(A)') '2026  8 15'
  write(33,'(A)') '** ERROR LIMIT'
  write(33,'(A)') '  50'
  rewind(33)
  open(31, file='shef_decode_in1', status='replace')
  write(31, '(A)') '.A STN1 20260815 Z DH08/HG 1.5'
  write(31, '(A)') '.A STN1 20260815 Z DH09/DUS/HG 1'
  rewind(31)
  open(32, file='shef_decode_out1', status='replace')
  open(34, file='shef_decode_err1', status='replace')
  call shsavu('P_SHEFIN    ', 31)
  call shsavu('P_SHEFOUT   ', 32)
  call shsavu('P_SHEFPARM  ', 33)
  call shsavu('P_SHEFERROR ', 34)
  call shsavu('P_SHEFCOPY  ', -1)
  form = '1'
  call shfmot('PUT_VALUE   ', form)
  call shdcod()
  rewind(32)
  read(32, '(A)', iostat=ios) line
  call check(ios == 0 .and. line(1:74) == &
    'STN1      2026-08-15 08:00:00  0000-00-00 00:00:00  HGIRZZ          1.5000', 'run 1, first value')
  read(32, '(A)', iostat=ios) line
  call check(ios == 0 .and. line(1:74) == &
    'STN1      2026-08-15 09:00:00  0000-00-00 00:00:00  HGIRZZ          3.2808', 'run 1, SI value')
  read(32, '(A)', iostat=ios) line
  call check(ios /= 0, 'run 1, two values')
  close(32, status='delete')
  close(31, status='delete')
  close(33, status='delete')
  close(34, status='delete')

  ! Run 2: binary records, other units, the second parameter file (HG factor 2).
  open(43, file='shef_decode_parm2', status='replace')
  write(43,'(A)') '*1 SI TO ENGLISH CONVERSION FACTORS (NEGATIVE: CELSIUS TO FAHRENHEIT)'
  write(43,'(A)') 'HG               2.0000'
  write(43,'(A)') 'HP               3.2808'
  write(43,'(A)') 'HY               3.2808'
  write(43,'(A)') 'QR              35.3147'
  write(43,'(A)') 'QY              35.3147'
  write(43,'(A)') 'PP              0.03937'
  write(43,'(A)') 'PC              0.03937'
  write(43,'(A)') 'PY              0.03937'
  write(43,'(A)') 'SD               0.3937'
  write(43,'(A)') 'SF               0.3937'
  write(43,'(A)') 'SW              0.03937'
  write(43,'(A)') 'TA                 -1.0'
  write(43,'(A)') 'TX                 -1.0'
  write(43,'(A)') 'TN                 -1.0'
  write(43,'(A)') 'US               2.2369'
  write(43,'(A)') '*2 DURATION CODES'
  write(43,'(A)') 'I      0'
  write(43,'(A)') 'U      1'
  write(43,'(A)') 'H   1001'
  write(43,'(A)') 'Q   1006'
  write(43,'(A)') 'D   2001'
  write(43,'(A)') 'M   3001'
  write(43,'(A)') 'Y   4001'
  write(43,'(A)') 'V   5003'
  write(43,'(A)') 'Z   5000'
  write(43,'(A)') '*3 TYPE AND SOURCE CODES'
  write(43,'(A)') 'RZ  1'
  write(43,'(A)') 'RG  1'
  write(43,'(A)') 'R2  1'
  write(43,'(A)') 'FZ  1'
  write(43,'(A)') 'FF  1'
  write(43,'(A)') 'PZ  1'
  write(43,'(A)') 'CZ  1'
  write(43,'(A)') '*4 EXTREMUM CODES'
  write(43,'(A)') 'Z   1'
  write(43,'(A)') 'X   1'
  write(43,'(A)') 'N   1'
  write(43,'(A)') '*5 PROBABILITY CODES'
  write(43,'(A)') 'Z                 -1.0'
  write(43,'(A)') 'A                0.002'
  write(43,'(A)') '1                  0.1'
  write(43,'(A)') '5                  0.5'
  write(43,'(A)') '9                  0.9'
  write(43,'(A)') '*6 SEND CODES'
  write(43,'(A)') 'HY HGIRZZ   1'
  write(43,'(A)') 'QY QRIRZZ   1'
  write(43,'(A)') 'PY PPDRZZ   1'
  write(43,'(A)') 'TX TAIRZX   0'
  write(43,'(A)') 'TN TAIRZN   0'
  write(43,'(A)') '*7 DATA QUALIFIERS'
  write(43,'(A)') 'G'
  write(43,'(A)') 'M'
  write(43,'(A)') 'E'
  write(43,'(A)') 'R'
  write(43,'(A)') 'Q'
  write(43,'(A)') 'S'
  write(43,'(A)') 'V'
  write(43,'(A)') '*8 CURRENT DATE (CENTURY, YEAR, MONTH, DAY)'
  write(43,'(A)') '2026  8 15'
  write(43,'(A)') '** ERROR LIMIT'
  write(43,'(A)') '  50'
  rewind(43)
  open(41, file='shef_decode_in2', status='replace')
  write(41, '(A)') '.A STN2 20260816 Z DH10/DUS/HG 10 "two"'
  rewind(41)
  open(42, file='shef_decode_out2', form='unformatted', status='replace')
  open(44, file='shef_decode_err2', status='replace')
  call shsavu('P_SHEFIN    ', 41)
  call shsavu('P_SHEFOUT   ', 42)
  call shsavu('P_SHEFPARM  ', 43)
  call shsavu('P_SHEFERROR ', 44)
  form = 'B'
  call shfmot('PUT_VALUE   ', form)
  call shdcod()
  rewind(42)
  read(42, iostat=ios) id, obs, cre, c1, c2, idur, ct, cs, ce, codp, valu, cq, irev, jid, itime, pc, blanks, quo
  call check(ios == 0, 'run 2, record read back')
  call check(id == 'STN2' .and. all(obs == (/2026, 8, 16, 10, 0, 0/)) .and. all(cre == 0), 'run 2, dates')
  call check(pc == 'HGIRZZ' .and. valu == 20.0d0 .and. quo == 'two', 'run 2, its own factor and comment')
  read(42, iostat=ios) id
  call check(ios /= 0, 'run 2, one record')
  close(42, status='delete')
  close(41, status='delete')
  close(43, status='delete')
  close(44, status='delete')
  call finish('shef_decode')
contains
  include 'checks.inc'
end program

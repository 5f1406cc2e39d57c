! A Fortran client reads its commands with UFIELD from a card file it opened
! as the card unit ICD of COMMON /UIOX/: the fields, the current card and its
! field table are seen through COMMON /UFREEX/, the options the client sets
! there are obeyed, UFLDRD fills COMMON /UFIELX/, and the card echo lands on
! the print unit the client opened.
program fieldreader
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  integer nfield, iftype(50), ifcnt(50), ifstrt(50), ifstop(50)
  character*100 icdbuf
  integer icdstr, icdstp, nrdcrd, iprbln, iprcrd, maxfld, iprmpt, npucrd
  logical pfcoma
  integer iprtcd, ickdat, icdtmp, ioprep, icdspc, icdqte, nfldnq
  character*1 cmtchr
  common /ufreex/ nfield, iftype, ifcnt, ifstrt, ifstop, icdbuf, icdstr, icdstp, nrdcrd, iprbln, iprcrd, &
      maxfld, iprmpt, npucrd, pfcoma, iprtcd, ickdat, icdtmp, ioprep, icdspc, icdqte, nfldnq, cmtchr
  integer fistrt, flngth, fitype, fnrep, fintgr, fllpar, flrpar, flask, flatsg, flamps, flequl
  real freal
  common /ufielx/ fistrt, flngth, fitype, fnrep, fintgr, freal, fllpar, flrpar, flask, flatsg, flamps, flequl
  character(len=72), parameter :: cards(3) = [character(len=72) :: &
      "A,B  'C D',,7*2.5 $ X", "12 -3.5 'IT''S',", ",5"]
  character*4 chr(5)
  character*140 line, echo1
  integer nfld, istrt, length, itype, nrep, integr, llpar, lrpar, lask, latsgn, lamps, lequal, istat
  integer i, ios, ierr, nfail
  logical found
  real rval

  nfail = 0
  open(21, file='abi_fieldreader.cards', status='replace')
  do i = 1, size(cards)
    write(21, '(A)') trim(cards(i))
  end do
  close(21)
  open(21, file='abi_fieldreader.cards', status='old')
  open(22, file='abi_fieldreader.out', status='replace')
  icd = 21
  lp = 22
  ! The initial options as the record holds them at load.
  call check(icdstr == 1 .and. icdstp == 72 .and. maxfld == 50 .and. pfcoma .and. cmtchr == '$' &
             .and. icdspc == 1 .and. icdqte == 1 .and. iprbln == 1 .and. icdtmp == 2, 'initial UFREEX')
  ioprep = 1
  icdspc = 0
  iprcrd = 1

  nfld = 0
  istrt = 0
  call ufield(nfld, istrt, length, itype, nrep, integr, rval, 5, chr, llpar, lrpar, lask, latsgn, lamps, &
              lequal, istat)
  call check(nfld == 1 .and. istrt == 1 .and. length == 1 .and. itype == 2 .and. istat == 0 &
             .and. chr(1) == 'A' .and. nrdcrd == 1, 'field A')
  call check(nfield == 7 .and. ifstrt(3) == 6 .and. ifstop(3) == 10 .and. ifstrt(4) == 12 .and. &
             ifstop(4) == 11 .and. ifstrt(7) == 21 .and. ifstrt(8) == -1 .and. ifstop(50) == -1, &
             'field table of the first card')
  call check(iftype(1) == 2 .and. iftype(2) == -1 .and. .not. pfcoma .and. icdbuf(1:21) == cards(1)(1:21), &
             'types, comma flag and card buffer')
  call field()
  call check(istrt == 3 .and. chr(1) == 'B', 'field B')
  call field()
  call check(istrt == 6 .and. length == 3 .and. chr(1) == 'C D', 'quoted field')
  call field()
  call check(istat == 1 .and. istrt == 12 .and. length == 0 .and. itype == -1, 'null field')
  call ufldrd(nfld, chr, 5, 0, ierr)
  call check(ierr == 0 .and. nfld == 5 .and. fistrt == 13 .and. flngth == 5 .and. fitype == 1 .and. &
             fnrep == 7 .and. freal == 2.5 .and. flask == 2 .and. chr(1)//chr(2) == '7*2.5', &
             'repeat factor read into UFIELX')

  ! The comment ends the card; the next card's fields.
  call field()
  call check(nfld == 1 .and. nrdcrd == 2 .and. itype == 0 .and. integr == 12 .and. rval == 12.0, 'integer 12')
  call field()
  call check(itype == 1 .and. rval == -3.5 .and. istrt == 4, 'real -3.5')
  call field()
  call check(chr(1) == "IT'S" .and. length == 4 .and. icdbuf(9:16) == "'IT''S'," .and. pfcoma, &
             'doubled quote in the text only; the card ends with a comma')
  ! The comma flag runs on: ",5" gives a null field, then 5.
  call field()
  call check(nfld == 1 .and. istat == 1 .and. istrt == 1, 'null field after a comma-ended card')
  call field()
  call check(nfld == 2 .and. integr == 5 .and. istrt == 2, 'field 5')

  call field()
  call check(istat == 3 .and. nfld == -1 .and. istrt == -2 .and. nrdcrd == 3 .and. icdbuf(1:6) == '@STOP ', &
             'end of input')
  call field()
  call check(istat == 0 .and. nfld == 1 .and. latsgn == 1 .and. chr(1)//chr(2) == '@STOP', '@STOP after it')
  close(21, status='delete')
  close(22)

  ! The echo of the first card (IPRCRD 1, ICDSPC 0) on the client's print unit.
  echo1 = ' ' // repeat('>', 10) // '  ' // cards(1) // '       1' // '  ' // repeat('<', 20)
  found = .false.
  open(22, file='abi_fieldreader.out', status='old')
  do
    read(22, '(A)', iostat=ios) line
    if (ios /= 0) exit
    found = found .or. line == echo1
  end do
  close(22, status='delete')
  call check(found, 'echo of card 1')

  call finish('fieldreader')
contains
  subroutine field()
    call ufield(nfld, istrt, length, itype, nrep, integr, rval, 5, chr, llpar, lrpar, lask, latsgn, lamps, &
                lequal, istat)
  end subroutine
  include 'checks.inc'
end program

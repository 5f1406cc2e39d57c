! Example batch program: a small client of libvolmar, written as the forecast
! system's programs are. It stores its identity, starts up (the card input and
! printer files are asked for on standard input; the answers "tty" keep both
! on the terminal), reads its command cards with
! the free-format field reader, prints a page of river stages with counted
! lines and page headers, reports a bad value through the error accounting
! followed by its own message line, and ends through the end-of-run summary,
! after the close-out of its units and locks; the completion code becomes its
! exit status.
program example_run
  implicit none
  integer lp, icd, lpd, lpe, icdpun, lsys
  common /uiox/ lp, icd, lpd, lpe, icdpun, lsys
  character*8 chr, station
  integer nfld, istrt, length, itype, nrep, integr, lchar, istat
  integer llpar, lrpar, lask, latsgn, lamps, lequal
  real value
  integer ncards, numerr

  call set_upvrsx('1.0', '12/21/26', 'EXAMPLE', 0, 'GNU', 'UTIL')
  call uprimo
  numerr = 0
  ncards = 0
  lchar = 2            ! capacity of CHR in 4-character words
  call uline(lp, 2)
  write (lp, '(''0'',2X,''STATION'',5X,''STAGE (CM)'')')
  nfld = 0
  istrt = 0
  do
    call ufield(nfld, istrt, length, itype, nrep, integr, value, lchar, chr, &
                llpar, lrpar, lask, latsgn, lamps, lequal, istat)
    if (istat == 3) exit
    if (nfld == 1) then
      ncards = ncards + 1
      station = chr
    else if (nfld == 2) then
      if (itype == 0) then
        call uline(lp, 1)
        write (lp, '(3X,A8,4X,I10)') station, integr
      else
        ! The error banner first, then the program's own message line.
        call ueror(lp, 1, numerr)
        write (lp, '(''+*** ERROR - IN EXAMPLE - STAGE OF '',A,'' IS NOT A WHOLE NUMBER: '',A)') &
          trim(station), chr(1:min(length, 8))
      end if
    end if
  end do
  call uline(lp, 2)
  write (lp, '(''0'',2X,''CARDS READ:'',I4,''   ERRORS:'',I4)') ncards, numerr
  call uprimc
  call ustop(lp, 0)
end program

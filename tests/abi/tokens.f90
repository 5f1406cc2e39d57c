! A Fortran client looks tokens up through get_apps_defaults_: the request and
! the reply are CHARACTER variables whose lengths gfortran passes hidden.
! Tokens come from the environment (set with the library's putenv_) and from a
! token file the program writes itself.
program tokens
  implicit none
  integer, external :: get_apps_defaults, putenv
  character(len=40) :: reply, setting
  character(len=5) :: short
  character(len=30) :: request
  integer :: rlen, res, nfail

  nfail = 0

  ! The environment keeps its own copy: the client's text may change afterwards.
  setting = 'VOLMAR_ABI_TOK=river flow' // achar(0)
  call check(putenv(setting) == 0, 'putenv_ result')
  setting = 'VOLMAR_ABI_TOK=changed' // achar(0)
  request = 'VOLMAR_ABI_TOK'
  reply = repeat('x', 40)
  res = get_apps_defaults(request, len_trim(request), reply, rlen)
  call check(res == 0 .and. rlen == 10, 'environment token found with its length')
  call check(reply(1:10) == 'river flow' .and. reply(11:11) == achar(0), &
             'value and its NUL in the reply: ' // reply(1:10))

  ! The value is cut to the reply's own length; the count says what was stored.
  short = '?????'
  res = get_apps_defaults(request, len_trim(request), short, rlen)
  call check(res == 0 .and. rlen == 5 .and. short == 'river', 'value cut to a 5-character reply: ' // short)

  ! A name length out of range finds nothing.
  res = get_apps_defaults(request, 0, reply, rlen)
  call check(res == 1 .and. rlen == 0, 'request length 0 gives result 1')

  ! Token file layered by APPS_DEFAULTS_USER: quoting and references.
  open(11, file='abi_tokens.txt', status='replace', action='write')
  write(11, '(A)') '# tokens of the ABI client'
  write(11, '(A)') 'volmar_abi_q : "gauge data" trailing words'
  write(11, '(A)') 'volmar_abi_ref: $(VOLMAR_ABI_TOK)/$(volmar_abi_undefined)/end'
  write(11, '(A)') 'volmar_abi_hidden : from the file'
  close(11)
  call check(putenv('APPS_DEFAULTS_USER=abi_tokens.txt' // achar(0)) == 0, 'putenv_ of the token file')
  call check(putenv('APPS_DEFAULTS_PROG=' // achar(0)) == 0, 'putenv_ of an empty APPS_DEFAULTS_PROG')
  call check(putenv('APPS_DEFAULTS_SITE=' // achar(0)) == 0, 'putenv_ of an empty APPS_DEFAULTS_SITE')
  call check(putenv('APPS_DEFAULTS=' // achar(0)) == 0, 'putenv_ of an empty APPS_DEFAULTS')

  request = 'volmar_abi_q'
  res = get_apps_defaults(request, len_trim(request), reply, rlen)
  call check(res == 0 .and. rlen == 10 .and. reply(1:10) == 'gauge data', 'quoted value from the file: ' // reply(1:10))

  request = 'volmar_abi_ref'
  res = get_apps_defaults(request, len_trim(request), reply, rlen)
  call check(res == 0 .and. rlen == 15 .and. reply(1:15) == 'river flow//end', &
             'references replaced, an undefined one by nothing: ' // reply(1:rlen))

  ! Set but empty in the environment hides the file.
  request = 'volmar_abi_hidden'
  res = get_apps_defaults(request, len_trim(request), reply, rlen)
  call check(res == 0 .and. reply(1:rlen) == 'from', 'plain value ends at a blank: ' // reply(1:rlen))
  call check(putenv('volmar_abi_hidden=' // achar(0)) == 0, 'putenv_ of an empty value')
  res = get_apps_defaults(request, len_trim(request), reply, rlen)
  call check(res == 1 .and. rlen == 0, 'an empty environment value hides the token file')

  open(11, file='abi_tokens.txt')
  close(11, status='delete')
  call finish('tokens')
contains
  include 'checks.inc'
end program

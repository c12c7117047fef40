
/* Check routines appended to every test script. Each check leaves a line in
   checks.log, so that the runner can tell a script that never ran. */
check: procedure
  parse arg label, actual, expected
  call lineout 'checks.log', label
  if actual == expected then return 0
  say 'not ok' label': got "'actual'" expected "'expected'"'
  return 1

/* 'SYNTAX n' when evaluating the expression raises SYNTAX n (error 40: the
   call was refused as incorrect), else 'returned' and its value. Not a
   procedure: the expression may use the caller's variables. */
Call40:
  signal on syntax name Call40.Refused
  interpret 'call40.value =' arg(1)
  return 'returned' call40.value
Call40.Refused:
  return 'SYNTAX' rc

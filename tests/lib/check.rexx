
/* Check routines appended to every test script. Each check leaves a line in
   checks.log, so that the runner can tell a script that never ran. */
check: procedure
  parse arg label, actual, expected
  call lineout 'checks.log', label
  if actual == expected then return 0
  say 'not ok' label': got "'actual'" expected "'expected'"'
  return 1


/* Check routines appended to every test script. */
check: procedure
  parse arg label, actual, expected
  if actual == expected then return 0
  say 'not ok' label': got "'actual'" expected "'expected'"'
  return 1

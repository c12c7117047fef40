/* Changing DEBUG acts at once: the call that turns call tracing on shows its
   exit line, the one that turns it off only its call lines. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'on', LITEVARIABLE('DEBUG', 2), 0
call check 'read', LITEVARIABLE('DEBUG'), 2
call check 'off', LITEVARIABLE('DEBUG', 0), 0
call check 'quiet', LITEVARIABLE('ROWLIMIT'), 0
exit 0

/* A wrong argument count is reported on the trace stream whatever the flags,
   in a record of two lines, and the interpreter raises error 40. */
options NOEXT_COMMANDS_AS_FUNCS
signal on syntax name tooMany
call LITEVARIABLE 'a', 'b', 'c'
call check 'too many', 'returned', 'error 40'
tooMany:
call check 'too many: error', rc, 40
signal on syntax name tooFew
call LITEGETINFO 'x'
call check 'too few', 'returned', 'error 40'
tooFew:
call check 'too few: error', rc, 40
exit 0

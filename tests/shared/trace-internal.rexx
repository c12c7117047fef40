/* The internal trace (-D) of start-up, one call with an internal error and
   termination; in pelmar also two connects that fail with passwords in their
   arguments (every one shown as ********, also where libpq's message repeats
   one; nothing listens on port 1 of the loopback address, so no server is
   needed). Each program's trace is in trace-internal.rexx.PROGRAM.err. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'unknown', SQLVARIABLE('nosuch'), -11
if Backend() = 'pg' then do
  call check 'refused', SQLCONNECT('c', 'u', 'Sekr1tA', 'd', 'host=127.0.0.1 port=1 sslpassword=Sekr1tB'), -1
  call check 'libpq repeats it', SQLCONNECT('c', , , , 'postgresql://u:Sekr1t/C@127.0.0.1:1/d'), -1
end
exit 0

/* The internal trace (-D) of start-up, one call with an internal error, two
   connects that fail with passwords in their arguments (every one shown as
   ********, also where libpq's message repeats one) and termination in
   pelmar. Nothing listens on port 1 of the loopback address, so no server
   is needed. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'unknown', PGVARIABLE('nosuch'), -11
call check 'refused', PGCONNECT('c', 'u', 'Sekr1tA', 'd', 'host=127.0.0.1 port=1 sslpassword=Sekr1tB'), -1
call check 'libpq repeats it', PGCONNECT('c', , , , 'postgresql://u:Sekr1t/C@127.0.0.1:1/d'), -1
exit 0

parse arg file n
call LITECONNECT 'c', , , file
call LITECOMMAND 'begin'
call LITEPREPARE 'ins', 'insert into ins values(?, ?, ?)'
do i = 1 to n
  call LITEEXECUTE 'ins', 'INTEGER', i, 'TEXT', 'row', 'FLOAT', 1.5
end
call LITECOMMAND 'rollback'

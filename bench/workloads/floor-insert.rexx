parse arg file n
call FLOORCONNECT file
call FLOOREXEC 'begin'
call FLOORPREPARE 'ins', 'insert into ins values(?, ?, ?)'
do i = 1 to n
  call FLOOREXECUTE 'ins', 'INTEGER', i, 'TEXT', 'row', 'FLOAT', 1.5
end
call FLOOREXEC 'rollback'

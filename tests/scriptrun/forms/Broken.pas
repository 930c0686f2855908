{$CLASS TBroken}
// A class whose objects fail as they are made (their main block runs then).
var Zero;
begin
  Zero := 0;
  if Self <> nil then
    Zero := 1 div Zero;
end

// Shown forms of a 1,000 by 1,000 grid each, until there is no more room.
uses BigUnit;
var f, i;
begin
  for i := 1 to 1000 do begin
    f := TBigForm.Create(nil);
    f.G.Cells[999, 999] := IntToStr(i);
    f.Show;
  end;
end

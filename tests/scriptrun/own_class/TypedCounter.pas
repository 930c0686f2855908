{$CLASS TCounter}
var Count;

procedure Add(N);
begin
  Count := Count + N;
end;

function Owner: String;
begin
  if Self = nil then
    Result := 'the defining script'
  else
    Result := 'an object';
end;

var a, b: TCounter;
begin
  Count := 0;
  if Self = nil then
  begin
    a := TCounter.Create;
    b := TCounter.Create;
    a.Add(2);
    a.Add(3);
    b.Add(10);
    WriteLn(a.Count);
    WriteLn(b.Count);
    WriteLn(a.Owner);
    WriteLn(Owner);
    a.Free;
    b.Free;
  end;
end

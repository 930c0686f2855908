var i, t, acc: Integer;

function Add3(a, b, c: Integer): Integer;
begin
  Result := a + b + c;
end;

procedure Bump(var x: Integer; d: Integer);
begin
  x := x + d;
end;

begin
  t := 0;
  acc := 0;
  for i := 1 to 200000 do
  begin
    t := t + Add3(i, 2, 1) mod 7;
    Bump(acc, i mod 3 + 1);
  end;
  WriteLn(IntToStr(t) + ' ' + IntToStr(acc));
end.

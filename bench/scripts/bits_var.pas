var i, h, s: Integer;

function Hash(h, k: Integer): Integer;
var t: Integer;
begin
  t := (k * 31 + 7) and 65535;
  h := ((h shl 5) xor (h shr 3)) xor t;
  h := h and 16777215;
  if h and 1 = 1 then
    h := h xor 40503;
  Result := h;
end;

begin
  h := 5;
  s := 0;
  for i := 1 to 400000 do
  begin
    h := Hash(h, i);
    s := (s + h) and 1048575;
  end;
  WriteLn(IntToStr(h) + ' ' + IntToStr(s));
end.

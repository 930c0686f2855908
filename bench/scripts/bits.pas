var i, h: Integer;

function Mix(h, k: Integer): Integer;
begin
  h := (h xor k) and 16777215;
  h := h xor ((h shl 7) and 16777215);
  h := h xor (h shr 9);
  Result := h xor ((h shl 3) and 16777215);
end;

begin
  h := 1;
  for i := 1 to 400000 do
    h := Mix(h, i);
  WriteLn(IntToStr(h));
end.

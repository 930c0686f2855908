{ A text built in a function's Result, a line of parts at a time (a
  number, a text element of an array, separators), the function called
  for several blocks. }
var names: array[16]; i: Integer; s: string; total: Integer;

function Block(first, count: Integer): string;
var k: Integer;
begin
  Result := '';
  for k := first to first + count - 1 do
    Result := Result + IntToStr(k) + ':' + names[k mod 16] + ';';
end;

begin
  for i := 0 to 15 do
    names[i] := 'n' + IntToStr(i * i);
  total := 0;
  for i := 0 to 39 do
  begin
    s := Block(i * 5000, 5000);
    total := total + Length(s);
  end;
  WriteLn(IntToStr(total) + ' ' + Copy(s, Length(s) - 9, 10));
end.

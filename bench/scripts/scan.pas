var s, c: string; i, k, words, digits, upper, sum: Integer;
begin
  s := '';
  for i := 1 to 300 do
    s := s + 'Word' + IntToStr(i * 37 mod 1000) + ' ';
  words := 0;
  digits := 0;
  upper := 0;
  sum := 0;
  for k := 1 to 100 do
    for i := 1 to Length(s) do
    begin
      c := s[i];
      if c = ' ' then
        words := words + 1
      else if (c >= '0') and (c <= '9') then
      begin
        digits := digits + 1;
        sum := sum + Ord(c) - 48;
      end
      else if Chr(Ord(c) + 32) = 'w' then
        upper := upper + 1
      else
        sum := sum + Ord(c) mod 7;
    end;
  WriteLn(IntToStr(words) + ' ' + IntToStr(digits) + ' ' + IntToStr(upper) + ' ' + IntToStr(sum));
end.

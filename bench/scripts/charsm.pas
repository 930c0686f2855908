var text: string;
    i, n, round, state, words, numbers, idents, others, value, total: Integer;
    c: string;
begin
  text := '';
  for i := 1 to 400 do
    text := text + 'alpha' + IntToStr(i) + ' 42 +x_' + IntToStr(i * 7) + ' (beta) 3.5; ';
  n := Length(text);
  total := 0;
  for round := 1 to 10 do
  begin
    state := 0;
    words := 0; numbers := 0; idents := 0; others := 0; value := 0;
    for i := 1 to n do
    begin
      c := text[i];
      case state of
        0: if ((c >= 'a') and (c <= 'z')) or (c = '_') then
           begin state := 1; words := words + 1; end
           else if (c >= '0') and (c <= '9') then
           begin state := 2; value := Ord(c) - 48; end
           else if c <> ' ' then others := others + 1;
        1: if ((c >= 'a') and (c <= 'z')) or (c = '_') or ((c >= '0') and (c <= '9')) then
             idents := idents + 1
           else
           begin
             state := 0;
             if c <> ' ' then others := others + 1;
           end;
        2: if (c >= '0') and (c <= '9') then
             value := value * 10 + Ord(c) - 48
           else
           begin
             state := 0;
             numbers := numbers + 1;
             total := (total + value) mod 1000000;
             if c <> ' ' then others := others + 1;
           end;
      end;
    end;
    total := (total + words * 3 + idents + others * 7 + numbers) mod 1000000;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(words) + ' ' + IntToStr(numbers) + ' ' + IntToStr(idents) + ' ' + IntToStr(others));
end.

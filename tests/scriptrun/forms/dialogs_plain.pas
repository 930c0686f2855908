var s;
begin
  ShowMessage('Hello, ' + 'there');
  ShowMessage('Two'#13#10'lines, then'#13'one'#10'more');
  s := 'first';
  WriteLn(InputQuery('Name', 'Your name:', s));
  WriteLn(s);
  s := 'second';
  WriteLn(InputQuery('Name', 'Again:', s));
  WriteLn(s);
end

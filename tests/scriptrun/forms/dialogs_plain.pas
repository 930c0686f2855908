var s;
begin
  ShowMessage('Hello, ' + 'there');
  s := 'first';
  WriteLn(InputQuery('Name', 'Your name:', s));
  WriteLn(s);
  s := 'second';
  WriteLn(InputQuery('Name', 'Again:', s));
  WriteLn(s);
end

SUB Hi
  WriteLn(2)
END SUB
Hi

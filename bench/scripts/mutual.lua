local F, M
function F(n)
  if n == 0 then return 1 end
  return n - M(F(n - 1))
end
function M(n)
  if n == 0 then return 0 end
  return n - F(M(n - 1))
end
local function work(n, rounds)
  local s = 0
  for round = 1, rounds do
    for i = 0, n do
      s = (s + F(i) * 3 + M(i)) % 1000003
    end
  end
  return s
end
print(work(19, 4))

local function work(rounds)
local checks = 0
for round = 1, rounds do
  local s = ''
  for i = 1, 2000 do
    s = s .. string.char(65 + (i * (round % 20 + 1) // 7) % 5)
  end
  local code = ''
  local i, n = 1, #s
  while i <= n do
    local c = s:sub(i, i)
    local run = 1
    while i + run <= n and s:sub(i + run, i + run) == c do
      run = run + 1
    end
    code = code .. run .. c
    i = i + run
  end
  local back = ''
  local run = 0
  for j = 1, #code do
    local c = code:sub(j, j)
    if c >= '0' and c <= '9' then
      run = run * 10 + c:byte() - 48
    else
      for k = 1, run do
        back = back .. c
      end
      run = 0
    end
  end
  if back == s then checks = checks + #code end
end
return checks
end
print(work(4))

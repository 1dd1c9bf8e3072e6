var fine = 1;
undefinedFunction();
